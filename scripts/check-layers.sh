#!/usr/bin/env bash
# Checks the layer order of src/: a folder includes only folders ranked below it, and hooks are
# installed only in src/runtime/. Run from anywhere; an argument names another tree to check (the
# fixture trees of tests/layers/ use it). Prints every offence and exits 1 when there is one.
#
#   platform < base < values < image < vm < toolkit, builtins < graphics < objects < runtime
#
# toolkit and builtins share a rank and so include neither each other.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root/src"

declare -A rank=([platform]=0 [base]=1 [values]=2 [image]=3 [vm]=4 [toolkit]=5 [builtins]=5
                 [graphics]=6 [objects]=7 [runtime]=8)
offences=0

# Every folder of src/ must have a place in the order; a new one is placed here first.
for dir in */; do
  dir=${dir%/}
  if [[ -z "${rank[$dir]+set}" ]]; then
    echo "src/$dir: folder without a layer (add it to scripts/check-layers.sh and docs/architecture.md)"
    offences=$((offences + 1))
  fi
done

# Files directly in src/ belong to no layer.
while IFS= read -r file; do
  echo "src/$file: file outside every layer folder"
  offences=$((offences + 1))
done < <(find . -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%f\n' | sort)

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  from=${file%%/*}
  to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/' <<<"$text")
  [[ -n "${rank[$from]+set}" && -n "${rank[$to]+set}" && "$from" != "$to" ]] || continue
  if ((rank[$to] >= rank[$from])); then
    echo "src/$file:$line: $from includes $to, which is not below it"
    offences=$((offences + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' --include='*.cpp' --include='*.h' . |
         sed 's|^\./||' | sort)

# A hook is a setter that one layer offers and another fills: set...Hook(s), set...Handler(s),
# set...Step, set...Service, set...Method(s) (a member function such as Qt's setPageStep is none).
# Only the wiring of src/runtime/ calls them; the lines
# that declare or define a setter start with its return type.
hook='(^|[^.>[:alnum:]_])set[A-Za-z]*(Hooks?|Handlers?|Step|Service|Methods?)[[:space:]]*\('
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ "$file" == runtime/* ]] && continue
  rest=${hit#*:}
  text=${rest#*:}
  grep -qE "^[[:space:]]*(void|inline void|static void)[[:space:]]+set" <<<"$text" && continue
  echo "src/$file:${rest%%:*}: hook installed outside src/runtime/"
  offences=$((offences + 1))
done < <(grep -rnE "$hook" --include='*.cpp' --include='*.h' . | sed 's|^\./||' | sort)

if ((offences > 0)); then
  echo "check-layers: $offences offence(s)"
  exit 1
fi
echo "check-layers: every include points down and every hook is installed in src/runtime/"
