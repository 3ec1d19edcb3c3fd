#!/bin/sh
# The engine's folders include only downward, in this order:
#   core < takeoff < pricing < documents < execution < imports < workspace < synchro < api
# (cli and bindings sit on top and may include any). Fails, naming each
# include, when a folder includes one of its own level or above.
cd "$(dirname "$0")/.." || exit 2
ordre="core takeoff pricing documents execution imports workspace synchro api"
echec=0
permis=""
for dossier in $ordre; do
  # Every quoted include of an engine folder that is neither this one nor one below.
  [ -d "$dossier" ] || continue
  interdits=$(grep -rHn --include='*.cpp' --include='*.hpp' '^#include "[a-z_]*/' "$dossier" |
    grep -v -E "#include \"($dossier$permis)/")
  if [ -n "$interdits" ]; then
    echo "$interdits"
    echo "=> $dossier/ n'inclut que des dossiers plus bas dans : $ordre"
    echec=1
  fi
  permis="$permis|$dossier"
done
exit $echec
