# `cmake --install BUILD --component service` (or a whole install) puts tallowmere-service in bin/,
# its user unit in share/systemd/user/ (where the user's manager looks under ~/.local and
# /usr/local), its system unit in lib/systemd/system/ and the system unit's user in
# lib/sysusers.d/. Each unit names the program by the path it is installed at, which only the
# install step knows (a prefix given to `cmake --install` replaces the configured one), as the
# desktop entry does (cmake/Install.cmake).
include(GNUInstallDirs)

# Copied as it was linked: a test build's program (its libraries shared) keeps finding them in the
# build folder, where the install could not rewrite its library path (the sanitizer's comes first).
install(PROGRAMS $<TARGET_FILE:tallowmere-service> DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service)
set(service_units ${CMAKE_BINARY_DIR}/service/systemd)
install(CODE "
  # systemd takes only an absolute path (`--prefix` may be given relative).
  get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  set(CMAKE_INSTALL_FULL_BINDIR \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
  foreach(kind user system)
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/tallowmere-service.\${kind}.service.in\"
                   \"${service_units}/\${kind}/tallowmere-service.service\" @ONLY)
  endforeach()
" COMPONENT service)
install(FILES ${service_units}/user/tallowmere-service.service DESTINATION ${CMAKE_INSTALL_DATADIR}/systemd/user
        COMPONENT service)
install(FILES ${service_units}/system/tallowmere-service.service DESTINATION lib/systemd/system COMPONENT service)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tallowmere-service.sysusers DESTINATION lib/sysusers.d
        RENAME tallowmere-service.conf COMPONENT service)
