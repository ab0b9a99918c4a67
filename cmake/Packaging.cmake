# What a system install holds beside the two programs (manual pages, bash completion, AppStream
# metadata, examples, copyright and changelog), and the Debian package CPack makes of it:
#   cmake --build build --target package      (or: cd build && cpack -G DEB)
# writes build/tavrio_VERSION_ARCH.deb. Its dependencies come from dpkg-shlibdeps.
include(GNUInstallDirs)

set(TAVRIO_MAINTAINER "Tavrio developers <packages@tavrio.example.org>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")
set(TAVRIO_HOMEPAGE "https://tavrio.example.org" CACHE STRING "The project's home page")
set(TAVRIO_SCREENSHOT_URL "${TAVRIO_HOMEPAGE}/screenshots"
    CACHE STRING "Where the pictures of docs/screenshots are published")
set(TAVRIO_APPSTREAM_ID "org.example.tavrio.Tavrio"
    CACHE STRING "The AppStream component id (reverse domain name)")
set(TAVRIO_LICENSE "LicenseRef-proprietary" CACHE STRING "The SPDX name of the licence")
set(TAVRIO_LICENSE_TEXT " No licence is granted; all rights are reserved by the copyright holders."
    CACHE STRING "The licence text of the copyright file, each line starting with a space")

set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# Manual pages: the sources carry @VERSION@; installed compressed, as Debian wants them.
set(man_pages tavrio-cli.1)
if(TAVRIO_UI)
    list(APPEND man_pages tavrio.1)
endif()
set(compressed)
foreach(page ${man_pages})
    set(VERSION ${PROJECT_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${packaging_out}/${page} @ONLY)
    list(APPEND compressed ${page})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${packaging_out}/changelog @ONLY)
list(APPEND compressed changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${packaging_out}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tavrio.metainfo.xml.in
               ${packaging_out}/${TAVRIO_APPSTREAM_ID}.metainfo.xml @ONLY)

set(compressed_files)
foreach(name ${compressed})
    add_custom_command(OUTPUT ${packaging_out}/${name}.gz
                       COMMAND gzip -9 -n -c ${packaging_out}/${name} > ${packaging_out}/${name}.gz
                       DEPENDS ${packaging_out}/${name}
                       VERBATIM)
    list(APPEND compressed_files ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(tavrio_packaging_files ALL DEPENDS ${compressed_files})

foreach(page ${man_pages})
    install(FILES ${packaging_out}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrio-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tavrio-cli)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrio)
install(FILES ${CMAKE_SOURCE_DIR}/examples/demo.xls ${CMAKE_SOURCE_DIR}/examples/demo.xlsx
              ${CMAKE_SOURCE_DIR}/examples/demo.xlf ${CMAKE_SOURCE_DIR}/examples/demo-xlsx.xlf
              ${CMAKE_SOURCE_DIR}/examples/demo-table.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrio/examples)
if(TAVRIO_UI)
    install(FILES ${packaging_out}/${TAVRIO_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAVRIO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "import spreadsheet workbooks into databases")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRIO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVRIO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; its first line, the synopsis, is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavrio reads .xls and .xlsx workbooks, maps a sheet's columns to the fields of
a table and imports the rows into a database file of its own engine or a
PostgreSQL server (append, replace or update by key), or writes the same
statements into a SQL script.

The package holds the desktop program (an import wizard, import forms, saved
import sessions and a query window) and tavrio-cli, which dumps workbooks as
CSV, runs SQL and runs saved import sessions unattended.")
include(CPack)
