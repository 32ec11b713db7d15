#!/bin/sh
# Installed as bin/quarnel and bin/Quarnel: runs the executable in ../lib/quarnel/ beside this
# launcher's own folder, links resolved, so that a moved or unpacked install works. It adds
# -BaseFromWorkingDir, so relative paths typed at the shell mean the working folder. exec leaves
# no shell process behind holding the arguments, the key among them.
launcher=$(readlink -f -- "$0") || exit 1
exec "${launcher%/*}/../lib/quarnel/Quarnel" "$@" -BaseFromWorkingDir
