# The Debian package (cpack -G DEB, or scripts/package.sh): the window, the
# command line, the desktop entry, the icon, the manual page and the bash
# completion, everything `cmake --install` puts in place, under /usr.
set(CPACK_PACKAGE_NAME tavrelin)
set(CPACK_PACKAGE_VENDOR "Tavrelin developers")
set(CPACK_PACKAGE_CONTACT "Tavrelin developers <maintainers@tavrelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of the box and chunk structure of MP4, 3GP and AVI files")
set(CPACK_PACKAGE_DESCRIPTION
  "Tavrelin shows the inner structure of ISO base media files (MP4, 3GP, MOV)\n\
and AVI files: the box or chunk tree, the decoded fields of each node, a hex\n\
dump and a media summary. tavrelin-inspect prints the same as text, JSON or\n\
JSON Lines, over many files at once.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps names the libraries the programs link (the C library, Qt's
# Core, Gui and Widgets). The window also loads Qt's SVG plugin for its icon
# and prefers the NanumGothicCoding font for Korean pane text, neither of
# which shows as a linked library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TAVRELIN_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-nanum")
endif()
include(CPack)
