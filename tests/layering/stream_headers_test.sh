#!/usr/bin/env bash
# The sources use no C++ stream: the first <fstream>, <sstream> or the like
# links the C++ library's locale code (some 400 kB) into every binary, where
# the session and the program keep it resident. Host files are read with
# dos::readHostFile, /proc's with plain reads.
#
#   stream_headers_test.sh <source dir>
set -u
bad=$(grep -rnE '#include[[:space:]]*<(fstream|sstream|iostream|istream|ostream|iomanip|syncstream|spanstream|strstream)>' "$1/src")
if [ -n "$bad" ]; then
  echo "sources include a C++ stream header:"
  echo "$bad"
  exit 1
fi
echo "no source includes a C++ stream header"
