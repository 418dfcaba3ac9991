# The layers point one way: the windows use the core, never the reverse, and
# the command line does without a window. tq_forbid_widgets stops the
# configuration when one of the named targets would link a widget or GUI
# library, directly or through any library it links; tq_forbid_windows when
# it would link a widget library (Qt Gui, for painting, is allowed).

# Every library target reaches, through LINK_LIBRARIES and
# INTERFACE_LINK_LIBRARIES, recursively.
function(_tq_linked_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    # $<LINK_ONLY:x> and the like name x all the same.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL "" OR item IN_LIST seen OR item MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported)
          list(APPEND props LINK_LIBRARIES)
        endif()
      endif()
      foreach(p IN LISTS props)
        get_target_property(libs ${item} ${p})
        if(libs)
          list(APPEND todo ${libs})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tq_forbid_widgets)
  foreach(target IN LISTS ARGN)
    _tq_linked_closure(${target} linked)
    foreach(lib IN LISTS linked)
      if(lib MATCHES "Widgets|Qt6?::Gui$|Qt6?::OpenGL|Qt6?::Charts|tq_gui")
        message(FATAL_ERROR "${target} must not link ${lib}: the core and the command line "
                            "do without widgets (cmake/Layers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()

# The same for what paints (Qt Gui) but shows no window: the report, and the
# command line that makes one.
function(tq_forbid_windows)
  foreach(target IN LISTS ARGN)
    _tq_linked_closure(${target} linked)
    foreach(lib IN LISTS linked)
      if(lib MATCHES "Widgets|Qt6?::OpenGL|Qt6?::Charts|tq_gui")
        message(FATAL_ERROR "${target} must not link ${lib}: it paints without a window "
                            "and never with a widget (cmake/Layers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()
