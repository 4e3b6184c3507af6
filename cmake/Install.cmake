# `cmake --install BUILD --prefix ~/.local` installs the program as a desktop program, in the XDG
# places under the prefix: the program in bin/, its documents (string catalogues, configuration and
# models documents, acknowledgements) in share/tallowmere/, where the program looks for them when
# they are not beside it, the desktop entry in share/applications/ and the icon in the hicolor
# theme. Everything belongs to the component "tallowmere", so a test build installs nothing else.
include(GNUInstallDirs)

set(TALLOWMERE_APP_ID app.tallowmere.Tallowmere)
set(tallowmere_resources ${CMAKE_INSTALL_DATADIR}/tallowmere)

install(TARGETS tallowmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tallowmere)
# Where base, packages and core's areas are shared libraries (the test build), they go with the
# program into a folder of its own, which the program and each library look in first.
if(TALLOWMERE_SHARED_LIBRARIES)
  set(tallowmere_libraries base packages)
  get_property(tallowmere_areas GLOBAL PROPERTY TALLOWMERE_CORE_AREAS)
  foreach(area ${tallowmere_areas})
    get_target_property(type core_${area} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND tallowmere_libraries core_${area})
    endif()
  endforeach()
  set(tallowmere_library_folder ${CMAKE_INSTALL_LIBDIR}/tallowmere)
  set_target_properties(tallowmere PROPERTIES INSTALL_RPATH "$ORIGIN/../${tallowmere_library_folder}")
  # A library that loads none of the others has no path of its own for the install to change.
  set_target_properties(${tallowmere_libraries} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${tallowmere_libraries} LIBRARY DESTINATION ${tallowmere_library_folder} COMPONENT tallowmere)
endif()
# The installed program carries no debug information: it is kept apart in bin/.debug/tallowmere.debug
# (compressed), which the program names in its .gnu_debuglink, so that a debugger or a crash
# report's symbolisation finds it beside the program whatever the prefix. The build folder's program
# keeps everything.
if(CMAKE_OBJCOPY)
  install(CODE "
    set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tallowmere\")
    get_filename_component(program_folder \"\${program}\" DIRECTORY)
    set(debug_file \"\${program_folder}/.debug/tallowmere.debug\")
    file(MAKE_DIRECTORY \"\${program_folder}/.debug\")
    message(STATUS \"Keeping debug information apart: \${debug_file}\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug --compress-debug-sections=zlib
                            \"\${program}\" \"\${debug_file}\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug --strip-unneeded
                            \"--add-gnu-debuglink=\${debug_file}\" \"\${program}\" COMMAND_ERROR_IS_FATAL ANY)
  " COMPONENT tallowmere)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/RemoteConfig.json ${CMAKE_SOURCE_DIR}/resources/OpenAIModels.json
              ${CMAKE_SOURCE_DIR}/resources/Acknowledgements.txt
        DESTINATION ${tallowmere_resources} COMPONENT tallowmere)
file(GLOB tallowmere_catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/strings/*.json)
install(FILES ${tallowmere_catalogues} DESTINATION ${tallowmere_resources}/strings COMPONENT tallowmere)
install(FILES ${CMAKE_SOURCE_DIR}/resources/${TALLOWMERE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT tallowmere)

# The desktop entry names the program by the path it is installed at, which only the install step
# knows (a prefix given to `cmake --install` replaces the configured one).
install(CODE "
  set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tallowmere\")
  configure_file(\"${CMAKE_SOURCE_DIR}/resources/${TALLOWMERE_APP_ID}.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/${TALLOWMERE_APP_ID}.desktop\" @ONLY)
" COMPONENT tallowmere)
install(FILES ${CMAKE_BINARY_DIR}/${TALLOWMERE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT tallowmere)
