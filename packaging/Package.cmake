# SPDX-License-Identifier: MIT
# The Debian package, made by CPack's DEB generator from the same install
# rules as `make install`: one description of what goes where, and CPack
# asks dpkg-shlibdeps for the libraries' packages, so the dependencies
# follow the binaries. scripts/build-package configures a build of its own
# for it (prefix /usr, Debian's build flags, no tests) and runs cpack there.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvanek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvanek developers")
set(CPACK_PACKAGE_CONTACT ${TVK_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BeOS-style launcher for a file-system check and a boot manager")
set(CPACK_PACKAGE_DESCRIPTION "\
Tolvanek is a small BeOS desktop launcher with two buttons: CheckBFS checks
the boot file system and writes a report, BootMan manages the boot menu.
Both run on a BeOS volume of the user's own, in a private mount namespace,
so nothing else of the system is changed.

The package also holds the toolkit the launcher is written against, a
BeOS-style kit that runs on X11, Wayland or a virtual screen, with
kit-remote, which drives a running kit program from outside, and
kit-listres, which lists the resources a kit program carries.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TVK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libbe is the package's own: dpkg-shlibdeps finds it there and asks no
# other package for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/kit)
# What the binaries do not tell: the sandbox mounts (mount), the Wayland
# backend loads wayland-cursor when the pointer first comes to a window
# (libwayland-cursor0), the kit needs a font (any, through fontconfig);
# bubblewrap stands in where the kernel refuses user namespaces.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mount, libwayland-cursor0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35 | fonts-dejavu-core, bubblewrap")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Directories as Debian wants them whatever the umask of the one packaging.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
