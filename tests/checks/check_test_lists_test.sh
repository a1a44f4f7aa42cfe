#!/usr/bin/env bash
# scripts/check-test-lists.cmake against two stand-in test programs and a made-up ctest list:
# lists that agree pass (also beside the stand-in ctest keeps for a program not built yet);
# a function or test that nothing runs, a list entry the program does not have, a filter
# that selects nothing and a test without a known label are each named.
# Usage: check_test_lists_test.sh CMAKE CHECKER
set -euo pipefail
cmake=$1
checker=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/qt_program" <<'PROGRAM'
#!/bin/sh
[ "$1" = -functions ] || exit 2
printf 'alpha()\nbeta()\n'
PROGRAM
cat >"$dir/gtest_program" <<'PROGRAM'
#!/bin/sh
[ "$1" = --gtest_list_tests ] || exit 2
printf 'Running main() from gtest_main.cc\nSuite.\n  One\n  Two\nParam/Other.\n  Case/0  # GetParam() = 0\n  DISABLED_Later\n'
PROGRAM
chmod +x "$dir/qt_program" "$dir/gtest_program"

# tests_json FILE NAME|LABELS|ARGS...: LABELS comma-separated (may be empty), ARGS split at
# spaces, with @ standing for the stand-ins' folder. The first test has a backtrace.
tests_json() {
    local out=$1 first=1 entry
    shift
    {
        echo '{"kind":"ctestInfo","version":{"major":1,"minor":0},"backtraceGraph":{"commands":["add_test"],'
        echo "\"files\":[\"$dir/src/tests/x/CMakeLists.txt\"],\"nodes\":[{\"file\":0},{\"command\":0,\"file\":0,\"line\":7,\"parent\":0}]},"
        echo '"tests":['
        for entry in "$@"; do
            local name labels args command="" properties="" arg label
            IFS='|' read -r name labels args <<<"$entry"
            for arg in $args; do command+=",\"${arg/@/$dir/}\""; done
            if [ -n "$labels" ]; then
                properties='{"name":"LABELS","value":['
                for label in ${labels//,/ }; do properties+="\"$label\","; done
                properties="${properties%,}]},"
            fi
            properties+="{\"name\":\"WORKING_DIRECTORY\",\"value\":\"$dir\"}"
            ((first)) || echo ','
            echo "{$( ((first)) && echo '"backtrace":1,')\"name\":\"$name\",\"command\":[${command#,}],\"properties\":[$properties]}"
            first=0
        done
        echo ']}'
    } >"$out"
}

run_check() {
    "$cmake" -DTESTS_JSON="$1" -DSOURCE_DIR="$dir/src" -P "$checker" -- \
        labels "qt=$dir/qt_program" "gtest=$dir/gtest_program" >"$dir/out" 2>&1
}

tests_json "$dir/agree.json" \
    "gui.alpha|gui|@qt_program alpha" \
    "gui.beta|gui,hidpi|/bin/env @qt_program -maxwarnings 5 beta:tag" \
    "real.gtest|jack,real|@gtest_program --gtest_filter=Suite.*:Param/Other.Case/?" \
    "unit.other|unit|/bin/true" \
    "other_program_NOT_BUILT||other_program_NOT_BUILT"
run_check "$dir/agree.json" || { echo "FAIL: agreeing lists were refused:"; cat "$dir/out"; exit 1; }

tests_json "$dir/drift.json" \
    "gui.gamma|gui|@qt_program gamma" \
    "gui.alpha|gui|@qt_program alpha" \
    "real.gtest|real|@gtest_program --gtest_filter=Suite.*:Gone.*-Suite.Two" \
    "unlabelled||/bin/true" \
    "jack.only|jack|/bin/true"
if run_check "$dir/drift.json"; then
    echo "FAIL: lists that differ from the programs were accepted:"; cat "$dir/out"; exit 1
fi
expected="check-test-lists: ctest test unlabelled has none of the labels unit, gui, real, e2e
check-test-lists: ctest test jack.only has none of the labels unit, gui, real, e2e
check-test-lists: ctest test gui.gamma (tests/x/CMakeLists.txt:7) runs qt_program's gamma(), which qt_program does not have
check-test-lists: qt_program has beta(), which no ctest test runs (qt_program's ctest tests are added at tests/x/CMakeLists.txt:7)
check-test-lists: ctest test real.gtest filters gtest_program with \"Gone.*\", which matches none of its tests
check-test-lists: gtest_program has Suite.Two, which no ctest test's --gtest_filter selects
check-test-lists: gtest_program has Param/Other.Case/0, which no ctest test's --gtest_filter selects"
if ! diff -u <(echo "$expected") <(grep '^check-test-lists:' "$dir/out" | grep -v 'do not agree'); then
    echo "FAIL: the report differs from the expected one (- expected, + got)"; exit 1
fi
echo "check_test_lists_test: PASS"
