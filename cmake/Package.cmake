# The Debian package: `cpack -G DEB` in the build folder makes zolvfind_<version>_<arch>.deb
# from what `cmake --install` installs, under /usr. Its dependencies are the shared libraries
# the programs link, as dpkg-shlibdeps names them, and libarchive, which they load when the
# first archive is opened; poppler-utils is only recommended (the PDF
# text of PDF files comes from its pdftotext, run as a program of its own).

# What Debian expects beside the programs: the copyright file and the changelog, gzip'ed
# without a time stamp so that the package is the same on every build.
set(ZOLV_DEB_REVISION 1)
set(ZOLV_DEB_VERSION "${PROJECT_VERSION}-${ZOLV_DEB_REVISION}")
set(ZOLV_DEB_DIR ${CMAKE_BINARY_DIR}/debian)
configure_file(data/debian/changelog.in ${ZOLV_DEB_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${ZOLV_DEB_DIR}/changelog.Debian.gz
  COMMAND gzip -9nkf ${ZOLV_DEB_DIR}/changelog.Debian
  DEPENDS ${ZOLV_DEB_DIR}/changelog.Debian
  COMMENT "changelog.Debian.gz")
add_custom_target(zolvdebdocs ALL DEPENDS ${ZOLV_DEB_DIR}/changelog.Debian.gz)
install(FILES data/debian/copyright ${ZOLV_DEB_DIR}/changelog.Debian.gz DESTINATION share/doc/zolvfind)

# A manual page for each program, made from its --help text and gzip'ed as above.
set(ZOLV_MAN_PAGES)
foreach(page_entry "zolvfind|zolvfind-cli|Dateien und Ordner finden und ihre Inhalte durchsuchen"
             "zolvfind-cli|zolvfind|Dateien und Inhalte suchen wie Tarnel Zolvane, ohne Fenster")
  string(REPLACE "|" ";" page_entry "${page_entry}")
  list(GET page_entry 0 program)
  list(GET page_entry 1 other)
  list(GET page_entry 2 summary)
  set(page ${ZOLV_DEB_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program} "-DSUMMARY=${summary}"
            -DSEEALSO=${other} -DVERSION=${ZOLV_PRODUCT_VERSION} -DDATE=2026-12-01 -DOUT=${page}
            -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Handbuchseite ${program}.1")
  list(APPEND ZOLV_MAN_PAGES ${page}.gz)
endforeach()
add_custom_target(zolvmanpages ALL DEPENDS ${ZOLV_MAN_PAGES})
install(FILES ${ZOLV_MAN_PAGES} DESTINATION share/man/man1)

# cpack packs the build as it stands, like `cmake --install`, instead of first walking every
# target (the tests included) to see that it is up to date: build first, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvfind)
set(CPACK_PACKAGE_VENDOR "Tarnel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnel <support@tarnel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find files by name, size and date and search their contents")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/data/debian/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders in the package as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZOLV_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The home page the program opens, from the one place that names it.
file(STRINGS src/support/Constants.h ZOLV_HOMEPAGE_LINE REGEX "^#define ZOLV_HOMEPAGE_URL ")
string(REGEX REPLACE "^#define ZOLV_HOMEPAGE_URL \"(.*)\"$" "\\1" CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZOLV_HOMEPAGE_LINE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libarchive is loaded at run time, when the first archive is opened, so dpkg-shlibdeps does not
# see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS poppler-utils)

include(CPack)
