#!/usr/bin/env bash
# The rules of the layers, read from the sources:
#  - src/core includes only the core's own headers, Qt Core, Qt SerialPort,
#    Qt Network and Qt Sql headers and system headers: no widget or GUI
#    header, no form;
#  - nothing outside src/gui includes a form (ui_*.h, gui/form/);
#  - src/cli and src/report include nothing of the window: no header of
#    src/gui, no widget (Qt Gui, for painting a report, is allowed); the
#    report includes nothing of the command line either;
#  - with an executable given, it loads no widget library.
# usage: check_layers.sh SRC_DIR QT_HEADERS_DIR [EXECUTABLE...]
# Prints every breach and exits 1 when there is one.
set -u
src=$1
qt=$2
shift 2
breaches=0
breach() {
  echo "$1"
  breaches=$((breaches + 1))
}

# The Qt module a header belongs to ("QtWidgets" for QLineEdit), or nothing.
qt_module() {
  local header=$1
  case "$header" in
    Qt*/*) echo "${header%%/*}"; return ;;
  esac
  local dir
  for dir in "$qt"/Qt*/; do
    if [ -e "$dir$header" ]; then
      basename "$dir"
      return
    fi
  done
}

# file:line:included-name for every include under a folder.
includes() {
  [ -d "$1" ] || [ -f "$1" ] || return 0
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1:\2/'
}

while IFS= read -r row; do
  where=${row%:*}
  header=${row##*:}
  case "$header" in
    core/*) ;;
    gui/* | cli/* | ui_*) breach "$where: the core includes \"$header\"" ;;
    *)
      module=$(qt_module "$header")
      case "$module" in
        "" | QtCore | QtSerialPort | QtNetwork | QtSql) ;;
        *) breach "$where: the core includes <$header> of $module" ;;
      esac
      ;;
  esac
done < <(includes "$src/core")

for place in "$src/core" "$src/cli" "$src/report" "$src/main.cpp"; do
  while IFS= read -r row; do
    where=${row%:*}
    header=${row##*:}
    case "$header" in
      ui_* | gui/form/*) breach "$where: only the window includes the form \"$header\"" ;;
    esac
  done < <(includes "$place")
done

# The Qt modules of the window, which neither the command line nor the
# report may use.
window_module() {
  case "$1" in
    QtWidgets | QtCharts | QtOpenGL | QtOpenGLWidgets | QtPrintSupport) return 0 ;;
  esac
  return 1
}

for place in cli report; do
  case "$place" in
    cli) who="the command line" ;;
    report) who="the report" ;;
  esac
  while IFS= read -r row; do
    where=${row%:*}
    header=${row##*:}
    case "$header" in
      gui/*) breach "$where: $who includes \"$header\"" ;;
      cli/*) [ "$place" = report ] && breach "$where: $who includes \"$header\"" ;;
    esac
    module=$(qt_module "$header")
    if window_module "$module"; then
      breach "$where: $who includes <$header> of $module"
    fi
  done < <(includes "$src/$place")
done

for exe in "$@"; do
  if ! needed=$(readelf -d "$exe" 2>&1); then
    breach "$exe: cannot be read: $needed"
    continue
  fi
  while IFS= read -r lib; do
    breach "$exe: loads $lib"
  done < <(grep -oE 'libQt6(Widgets|OpenGL|Charts|PrintSupport)[^]]*' <<<"$needed")
done

if [ "$breaches" -gt 0 ]; then
  echo "$breaches breach(es) of the layers"
  exit 1
fi
echo "the layers hold"
