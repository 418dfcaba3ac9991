# Sourced by scripts/format.sh and scripts/check_format.sh: the formatter and
# the files it covers.

# Another clang-format major version formats some constructs differently, so
# the one Debian 12 ships is taken by its versioned name when it is there.
clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}

# The C++ sources and headers, NUL-separated, in a stable order.
format_files() {
  find src sim tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
}
