# Installing and packaging.
#
#   cmake --install build        the programs as one folder under /opt/tovan, the till's program
#                                folder /var/opt/tovan, the kiosk session, desktop entries and icons,
#                                and zfmod (library, header, zfmod.pc, example host) under the prefix
#   cpack --config build/CPackConfig.cmake
#                                the Debian packages tovan, libzfmod and libzfmod-dev
#
# The programs stay root's and the package manager's; what the till writes (settings, logs, the
# payment journal, the updater's package and its spool) lives in /var/opt/tovan, the terminal's TOVAN_HOME, which
# the group tovan may write (packaging/postinst). Targets install themselves beside their
# definition into TOVAN_PROGRAM_FOLDER (component terminal) or as the library.
# The library goes where the system's linker and pkg-config look for this architecture.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

set(TOVAN_PROGRAM_FOLDER /opt/tovan)
set(TOVAN_HOME_FOLDER /var/opt/tovan)
set(TOVAN_CONFIG_FOLDER /etc/opt/tovan)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(PROGRAMS ${_packaging}/tovan-start ${_packaging}/tovan-kiosk ${_packaging}/tovan-update-install
        DESTINATION ${TOVAN_PROGRAM_FOLDER} COMPONENT terminal)
# The root-side installer of updates: a path unit watching the till's spool starts the oneshot
# service (units where Debian keeps the packages' own).
install(FILES ${_packaging}/tovan-update.path ${_packaging}/tovan-update.service DESTINATION /lib/systemd/system
        COMPONENT terminal)
# The demo folder's templates, for the shop to copy into the program folder and fill in. The
# example deploy.ini carries no publisher key: the demo's secret key is public, so a till trusts
# only the key its shop puts there.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/deploy.ini)
file(READ ${PROJECT_SOURCE_DIR}/demo/deploy.ini _deploy_example)
string(REGEX REPLACE "\npublic_key=[^\n]*" "\npublic_key=" _deploy_example "${_deploy_example}")
file(WRITE ${_packaging_out}/examples/deploy.ini "${_deploy_example}")
install(FILES ${PROJECT_SOURCE_DIR}/demo/InfoLog.ini ${PROJECT_SOURCE_DIR}/demo/setup.ini
              ${_packaging_out}/examples/deploy.ini
        DESTINATION ${TOVAN_PROGRAM_FOLDER}/examples COMPONENT terminal)
install(FILES ${_packaging}/kiosk.conf DESTINATION ${TOVAN_CONFIG_FOLDER} COMPONENT terminal)
install(FILES ${_packaging}/tovan.desktop ${_packaging}/tovan-keyboard.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT terminal)
install(FILES ${_packaging}/tovan.svg ${_packaging}/tovan-keyboard.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT terminal)
install(FILES ${_packaging}/tovan-kiosk.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/xsessions COMPONENT terminal)
# The terminal finds the updater and the keyboard in its program folder, as the updater finds the
# program it starts again: there they are links to the installed programs.
install(DIRECTORY DESTINATION ${TOVAN_HOME_FOLDER} COMPONENT terminal)
# The spool the Upgrader hands packages to (the group tovan may write it, packaging/postinst) and the
# root-side installer's word, which only root writes.
install(DIRECTORY DESTINATION ${TOVAN_HOME_FOLDER}/update-spool COMPONENT terminal)
install(DIRECTORY DESTINATION ${TOVAN_HOME_FOLDER}/update-result COMPONENT terminal)
foreach(program Tovan Upgrader keyboard)
  install(CODE "file(CREATE_LINK ${TOVAN_PROGRAM_FOLDER}/${program} \$ENV{DESTDIR}${TOVAN_HOME_FOLDER}/${program} SYMBOLIC)"
          COMPONENT terminal)
endforeach()

# Every package carries its copyright, changelog and the lintian overrides it needs.
set(_version ${PROJECT_VERSION})
foreach(pair terminal:tovan library:libzfmod development:libzfmod-dev)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 PACKAGE)
  set(VERSION ${_version})
  configure_file(${_packaging}/changelog.in ${_packaging_out}/${PACKAGE}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${_packaging_out}/${PACKAGE}/changelog COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${_packaging}/copyright ${_packaging_out}/${PACKAGE}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE} COMPONENT ${component})
  if(EXISTS ${_packaging}/lintian/${PACKAGE})
    install(FILES ${_packaging}/lintian/${PACKAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            COMPONENT ${component})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tovan developers")
set(CPACK_PACKAGE_CONTACT "Tovan developers <tovan@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL terminal library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends come from the binaries' own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME tovan)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_SECTION misc)
# The exchange loads libcurl (and the TLS library it checks) when the first request goes out, so no
# binary names it: the one dependency added by hand. adduser makes the group in postinst.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS "libcurl4, adduser")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_CONTROL_EXTRA
    ${_packaging}/postinst ${_packaging}/prerm ${_packaging}/postrm ${_packaging_out}/conffiles)
file(WRITE ${_packaging_out}/conffiles "${TOVAN_CONFIG_FOLDER}/kiosk.conf\n")
set(CPACK_COMPONENT_TERMINAL_DESCRIPTION
    "merchant-side payment terminal for shops and restaurants
The cashier keys an amount and scans the customer's WeChat Pay or Alipay
payment code (or a member card code); the terminal sends a signed request to
the merchant's payment service, waits while the customer confirms, announces
the result and prints a receipt. With the updater, the on-screen keyboard and
a kiosk session that runs the terminal alone on the screen.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libzfmod)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The library cache is renewed by the trigger (the generator's own ldconfig calls stay beside it).
configure_file(${_packaging}/libzfmod.triggers ${_packaging_out}/libzfmod/triggers COPYONLY)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${_packaging_out}/libzfmod/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "signed request URLs of the payment service for cash registers
zfmod lets other host programs (cash registers, ordering systems) obtain the
terminal's signed request URLs without knowing the signing scheme.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzfmod-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libzfmod (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "signed request URLs of the payment service - development files
The header zfmod.h, the pkg-config file zfmod.pc and an example host in C
for building programs against zfmod.")

include(CPack)
