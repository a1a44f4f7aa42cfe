#!/usr/bin/env bash
# Fails when a source file includes against the direction of the floors
#   ui -> performance -> midiout -> toolkit
# (each floor may include only itself and the floors below it), when Qt is included outside
# ui/, or FluidSynth, RtMidi, JACK or PulseAudio outside midiout/backends/. Every target has the project
# root on its include path, so the compiler alone would accept any of these.
# tests/ and bench/ may include any floor and any sound library; in bench/ only the harnesses
# that drive the real window (bench/window/) may include Qt.
# Usage: scripts/check-layers.sh [ROOT]     (ROOT defaults to the project this script is in)
# Prints one line per wrong include, "file:line: includes X: reason", and exits 1 if any.
set -euo pipefail

root=${1:-$(dirname "$0")/..}
root=$(cd "$root" && pwd)

floors=(toolkit midiout performance ui)
declare -A rank=([toolkit]=0 [midiout]=1 [performance]=2 [ui]=3)

# What a floor may include, as the message says it.
allowed_text() {
    local r=${rank[$1]} list=() i
    for ((i = r; i >= 0; i--)); do list+=("${floors[i]}/"); done
    local IFS=,
    echo "${list[*]}" | sed 's/,/, /g'
}

# Folds "a/./b/../c" to "a/c"; a path that climbs above the root keeps its leading "..".
normalize() {
    local part out=()
    local IFS=/
    for part in $1; do
        case $part in
            '' | .) ;;
            ..) if ((${#out[@]} > 0)) && [[ ${out[-1]} != .. ]]; then unset 'out[-1]'; else out+=(..); fi ;;
            *) out+=("$part") ;;
        esac
    done
    echo "${out[*]}"
}

is_qt() {
    [[ $1 =~ ^\<Q[A-Za-z0-9_]*(/|\>) ]] ||        # <QWidget>, <QtWidgets/QWidget>
        [[ $1 =~ ^[\<\"](.*/)?(moc_[^/]*\.cpp|[^/]*\.moc|ui_[^/]*\.h)[\>\"]$ ]]    # moc and uic output
}

is_sound_library() {
    [[ $1 =~ ^[\<\"](fluidsynth\.h|fluidsynth/|rtmidi/|RtMidi\.h|jack/|pulse/) ]]
}

violations=0
report() {
    echo "$1:$2: includes $3: $4"
    violations=$((violations + 1))
}

mapfile -t files < <(
    cd "$root" &&
        find "${floors[@]}" bench -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' \
            -o -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.inl' -o -name '*.ipp' \) \
            2>/dev/null | LC_ALL=C sort
)

for file in "${files[@]}"; do
    layer=${file%%/*}
    dir=$(dirname "$file")
    while IFS= read -r hit; do
        line=${hit%%:*}
        text=${hit#*:}
        text=${text%$'\r'}
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<][^\"\>]*[\"\>]) ]] || continue
        spelled=${BASH_REMATCH[1]}
        name=${spelled:1:-1}

        if is_qt "$spelled"; then
            [[ $layer == ui || $file == bench/window/* ]] ||
                report "$file" "$line" "$spelled" "Qt belongs to ui/ only"
            continue
        fi
        if is_sound_library "$spelled"; then
            [[ $file == midiout/backends/* || $layer == bench ]] ||
                report "$file" "$line" "$spelled" "FluidSynth, RtMidi, JACK and PulseAudio belong to midiout/backends/ only"
            continue
        fi
        [[ $layer == bench ]] && continue

        # Which project file the compiler would take: a quoted name is looked for beside the
        # including file first, then (like an angle-bracket name) under the project root.
        target=""
        if [[ ${spelled:0:1} == '"' && -f $root/$dir/$name ]]; then
            target=$(normalize "$dir/$name")
        elif [[ -f $root/$name ]]; then
            target=$(normalize "$name")
        fi
        [[ -n $target ]] || continue
        to=${target%%/*}
        if [[ -v rank[$to] ]] && ((rank[$to] <= rank[$layer])); then
            continue
        fi
        report "$file" "$line" "$spelled" "$layer may include only $(allowed_text "$layer")"
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$root/$file" || true)
done

if ((violations > 0)); then
    echo "check-layers: $violations wrong include(s); the floors are ui -> performance -> midiout -> toolkit"
    exit 1
fi
