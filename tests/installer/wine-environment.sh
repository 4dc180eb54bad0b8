# Sourced by the installer tests with the path of their Wine prefix: every Wine program they
# start runs there, never in the prefix of the other Wine tests (~/.wine) nor in another's.
# winemenubuilder would copy the Start menu and the file types to the desktop of the machine's
# user; Mono and Gecko would be looked for on the network.
export WINEPREFIX=$1
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
export LC_ALL=C.UTF-8
