#!/usr/bin/env bash
# The installed tree on its own: installs the build into a temporary prefix,
# checks the shared objects' versions and the runtime's modules, compiles every
# installed header alone, builds two small hosts there through pkg-config with
# the build's compilers and flags, and runs them and the installed qvdump on the
# bundled sample and an encrypted package.
#   install_test.sh CMAKE BUILD SOURCE LIBDIR VERSION QVDUMP CC CXX [--compile FLAG...] [--link FLAG...]
set -euo pipefail
cmake=$1 build=$2 source=$3 libdir=$4 version=$5 build_qvdump=$6 cc=$7 cxx=$8
shift 8
compile=()
link=()
into=compile
for arg; do
  case $arg in
    --compile) into=compile ;;
    --link) into=link ;;
    *) if [ "$into" = compile ]; then compile+=("$arg"); else link+=("$arg"); fi ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
sample=$source/samples/hello.pptx

fail() {
  echo "install test: $*" >&2
  exit 1
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
lib=$prefix/$libdir
work=$prefix/work
mkdir "$work"
# Only what the prefix holds may be found.
unset LD_LIBRARY_PATH
export PKG_CONFIG_PATH=$lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}

major=${version%%.*}
for name in qv_ut qv_fut; do
  [ -f "$lib/lib$name.so.$version" ] || fail "lib$name.so.$version is not installed"
  soname=$(readelf -d "$lib/lib$name.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$name.so.$major" ] || fail "lib$name.so has the SONAME '$soname', not lib$name.so.$major"
done
# libqv_ut loads its modules from its own folder.
for module in qv_ut_cfb qv_ut_crypto; do
  [ -f "$lib/lib$module.so" ] || fail "lib$module.so is not installed next to libqv_ut.so"
done
[ -f "$lib/libqv_host.a" ] || fail "libqv_host.a is not installed"
for name in qv_ut qv_fut qv_host; do
  [ "$(pkg-config --modversion "$name")" = "$version" ] || fail "$name.pc does not give version $version"
done

read -ra fut_cflags <<<"$(pkg-config --cflags qv_fut)"
read -ra fut_libs <<<"$(pkg-config --libs qv_fut)"
read -ra host_cflags <<<"$(pkg-config --cflags qv_host)"
read -ra host_libs <<<"$(pkg-config --libs qv_host)"

# Each header compiles on its own, the library's as C and C++, the reference
# host's as C++: none may lean on a header that is not installed.
for header in "$prefix"/include/qv/*.h; do
  name=$(basename "$header")
  echo "#include \"$name\"" >"$work/header.cpp"
  if [[ $name != host_* ]]; then
    cp "$work/header.cpp" "$work/header.c"
    "$cc" -std=c11 "${compile[@]}" -Werror -fsyntax-only "${fut_cflags[@]}" "$work/header.c" ||
      fail "$name does not compile alone as C"
  fi
  "$cxx" -std=c++17 "${compile[@]}" -Werror -fsyntax-only "${host_cflags[@]}" "$work/header.cpp" ||
    fail "$name does not compile alone as C++"
done

# A C host links with the C compiler. Under the sanitizers the C++ driver links
# it instead: the C++ libraries call into the C++ parts of the sanitizer
# runtimes, which only that driver brings.
linker=$cc
[[ " ${link[*]} " == *" -fsanitize="* ]] && linker=$cxx
"$cc" -std=c11 "${compile[@]}" -Werror -c "$here/install_host.c" "${fut_cflags[@]}" -o "$work/install_host.o"
"$linker" "$work/install_host.o" "${link[@]}" "${fut_libs[@]}" -Wl,-rpath,"$lib" -o "$work/install_host"
"$cxx" -std=c++17 "${compile[@]}" -Werror "$here/install_recorder.cpp" "${host_cflags[@]}" "${link[@]}" "${host_libs[@]}" \
  -Wl,-rpath,"$lib" -o "$work/install_recorder"

real_lib=$(realpath "$lib")
for program in "$work/install_host" "$prefix/bin/qvdump"; do
  for found in $(ldd "$program" | awk '/libqv_/ { print $3 }'); do
    [ "$(dirname "$(realpath "$found")")" = "$real_lib" ] ||
      fail "$(basename "$program") does not load the libraries of the prefix: $(ldd "$program" | grep -F libqv_)"
  done
done

"$work/install_host" "$sample" >"$work/host.out" || fail "install_host failed: $(cat "$work/host.out")"
diff -u "$here/install_host.expected" "$work/host.out" || fail "install_host reported other than expected"

"$work/install_recorder" "$sample" >"$work/recorder.out" || fail "install_recorder failed: $(head -n 1 "$work/recorder.out")"
grep -q '^HostPutChars(1, 5, [0-9]*) "Hello"$' "$work/recorder.out" || fail "the recording host did not get the title"

[ "$("$prefix/bin/qvdump" --version)" = "libqv_fut $version" ] || fail "the installed qvdump reports another version"
"$prefix/bin/qvdump" --json "$sample" >"$work/installed.json"
"$build_qvdump" --json "$sample" >"$work/built.json"
grep -q '"type":"shape"' "$work/installed.json" || fail "the installed qvdump reported no shape"
cmp -s "$work/installed.json" "$work/built.json" || fail "the installed qvdump reports other than the built one"
# An encrypted package needs both modules.
encrypted=$source/tests/data/encrypted/agile_sha1.pptx
"$prefix/bin/qvdump" --json --password secret "$encrypted" >"$work/decrypted.json" 2>&1 ||
  fail "the installed qvdump cannot open an encrypted package: $(head -n 1 "$work/decrypted.json")"
echo "install test: $prefix holds a working tree"
