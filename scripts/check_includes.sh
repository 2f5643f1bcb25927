#!/usr/bin/env bash
# The layers' include rules: ui/, player/, engine/ and ixml/ (and the plain interfaces of platform/)
# include no Qt or GStreamer header; nothing in platform/ includes res/ (the platform builds
# windows from the templates it is handed), and res/ includes nothing but the plain interfaces of
# platform/ (its templates' types and the views their rows bind to); engine/ includes nothing of
# the folders above it, and ixml/ (where the XML library is used) only engine/.
# Prints every offending line and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

toolkit='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*|gst/[^>"]*|glib[^>"]*|gio/[^>"]*|gobject/[^>"]*)[>"]'
above='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(ixml|platform|ui|player|res|cli|app|tests|bench)/'

status=0
report() {  # report RULE FILES...
    local rule=$1 pattern=$2
    shift 2
    local hits
    if hits=$(grep -nHE "$pattern" "$@" 2>/dev/null); then
        echo "$rule:"
        echo "$hits" | sed 's/^/  /'
        status=1
    fi
}

mapfile -t plain < <(find ui player engine ixml -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
mapfile -t interfaces < <(find platform -maxdepth 1 -type f -name '*.h' | sort)
mapfile -t engine < <(find engine -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
mapfile -t platformAll < <(find platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
mapfile -t ixml < <(find ixml -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
mapfile -t resources < <(find res -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

report "Qt or GStreamer header outside platform/qt and platform/gst" "$toolkit" \
    "${plain[@]}" "${interfaces[@]}"
report "platform/ includes res/" '^[[:space:]]*#[[:space:]]*include[[:space:]]*"res/' \
    "${platformAll[@]}"
report "res/ includes more than the plain interfaces of platform/" \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(engine|ixml|ui|player|cli|app|tests|bench|platform/qt|platform/gst)/' \
    "${resources[@]}"
report "engine/ includes a folder above it" "$above" "${engine[@]}"
report "ixml/ includes more than engine/" \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(platform|ui|player|res|cli|app|tests|bench)/' \
    "${ixml[@]}"

if [[ $status -eq 0 ]]; then
    echo "includes: every layer keeps to its own"
fi
exit $status
