# The Debian package: cpack -G DEB (the "package" presets). One package with both programs; its
# dependencies come from the programs' libraries (dpkg-shlibdeps, from dpkg-dev).

set(RK_PACKAGE_MAINTAINER "rk-Projekt <rk@example.org>"
    CACHE STRING "Maintainer field of the package: name and mail address")

# The changelog's date of RK_RELEASE_DATE (JJJJ-MM-TT) in the form the package tools read, with
# its weekday (Sakamoto's method).
if(NOT RK_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "RK_RELEASE_DATE must be JJJJ-MM-TT, not '${RK_RELEASE_DATE}'")
endif()
set(_year ${CMAKE_MATCH_1})
math(EXPR _month "${CMAKE_MATCH_2}")
math(EXPR _day "${CMAKE_MATCH_3}")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _i "${_month} - 1")
list(GET _offsets ${_i} _offset)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _wd)
list(GET _months ${_i} _mn)
string(SUBSTRING "${RK_RELEASE_DATE}" 8 2 _dd)
set(RK_CHANGELOG_DATE "${_wd}, ${_dd} ${_mn} ${_year} 12:00:00 +0000")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rk)
set(CPACK_PACKAGE_VENDOR "rk-Projekt")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${RK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checker for doctors' quarterly billing files (Diskettenabrechnung)")
# The package installs where the build was configured to install (the package presets: /usr), so
# that the paths the manual pages name are where the files are.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
# Folders in the package are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(RK_WITH_QT)
  # Qt finds its window systems (X11, Wayland, none) as plugins, which no library links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Qt's own buttons and dialogs in German; without them they stay English.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
# The summary above is the first line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "rk prüft die Diskettenabrechnung, die das Abrechnungsprogramm einer Arztpraxis
für ein Quartal schreibt: die Reihenfolge der Sätze und jedes Feld jedes
Satzes. Jeder Verstoß wird eine Meldung mit einem Fehler- oder Warnungscode.
Das Fensterprogramm rk zeigt die Meldungen und druckt Kontrollliste,
Fehlerprotokoll und Positionsaufstellung; ein anderes Programm kann es mit
neun Argumenten ohne Bedienung prüfen lassen. rkcheck prüft ohne Fenster für
Skripte und Stapelläufe, als Text, JSON, SARIF, CSV oder in der Form von
Compilermeldungen.

rk checks the billing file that a medical practice's billing software writes
for a quarter: the order of the records and every field of every record. Each
violation becomes a message with an error or warning code. The desktop program
rk shows the messages and prints the control list, the error protocol and the
statement of fee positions; another program can run it unattended with nine
arguments. rkcheck checks without a window, for scripts and batch jobs, and
writes text, JSON, SARIF, CSV or compiler-style lines.")

include(CPack)
