#!/usr/bin/env bash
# Every C++ file is as clang-format writes it (the project's .clang-format).
# A file that differs fails the step with the lines that differ.
source "$(dirname "$0")/../lib.sh"
ci_needs clang-format

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
