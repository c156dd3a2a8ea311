# Shared by the profile stress scripts: builds the stress tool in BUILD_DIR, makes a scratch
# profile folder ($dir/p, removed on exit) and seeds it with a control.ini of $lines filler keys.
# Sets $tool, $dir and $lines.
lines=2000
cmake --build "$build" --target korvane-profile-stress -j 4 >/dev/null
tool="$build/tools/korvane-profile-stress"
export ASAN_OPTIONS=detect_leaks=0

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/p"
"$tool" seed "$dir/p" "$lines"
