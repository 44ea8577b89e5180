#!/usr/bin/env bash
# Prepares this machine to run the 32-bit Windows programs under 32-bit wine:
# the i386 package architecture, wine32:i386, and, only where 32-bit wine
# cannot start because the kernel runs no 32-bit x86 programs, qemu-i386-static
# registered in binfmt_misc as their interpreter. Each step is taken only when
# missing. qemu before 8 keeps its guest's pages in a table it walks page by
# page for every mapping without an address: 32-bit wine, which maps a great
# deal, then takes about a minute of processor time to start a program,
# against a second with qemu 10. So on Debian 12, whose qemu is 7.2, qemu
# comes from bookworm-backports. It changes the machine's package
# architectures, its package sources (backports, on Debian 12 under qemu
# only) and binfmt table,
# so it is meant for test machines; scripts/test-wine32.sh calls it. Under
# qemu, 32-bit wine needs QEMU_RESERVED_VA in its environment as well: the
# tests set it wherever the binfmt entry is enabled (tests/cross/cases.sh).
#
# Needs root for every step it takes. Prints what it does; on a failure one
# line on standard error says which step failed, and the exit status is 1.
# Usage: scripts/setup-wine32.sh
set -euo pipefail

fail() {
  echo "setup-wine32: $*" >&2
  exit 1
}

wine32=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
qemu=/usr/bin/qemu-i386-static

need_root() {  # need_root WHAT
  (($(id -u) == 0)) || fail "$1 needs root"
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root "adding the i386 package architecture"
  echo "setup-wine32: adding the i386 package architecture"
  dpkg --add-architecture i386 || fail "dpkg --add-architecture i386 failed"
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
export DEBIAN_FRONTEND=noninteractive
install_packages() {  # install_packages [APT-OPTION...] PACKAGE...
  need_root "installing ${*: -1}"
  echo "setup-wine32: installing $* (about a minute)"
  apt-get update -q || fail "apt-get update failed"
  apt-get install -y -q --no-install-recommends "$@" </dev/null || fail "apt-get install $* failed"
}
missing=()
installed wine32:i386 || missing+=(wine32:i386)
installed qemu-user-static || missing+=(qemu-user-static)
((${#missing[@]} == 0)) || install_packages "${missing[@]}"
[[ -x $wine32 ]] || fail "$wine32 missing although wine32:i386 is installed"

# The major version of the installed qemu-i386-static, e.g. 7.
qemu_major() { "$qemu" --version 2>/dev/null | sed -n '1s/.* version \([0-9]*\)\..*/\1/p'; }
# qemu 8 or later, from bookworm-backports where Debian's own is older.
newer_qemu() {
  (($(qemu_major || echo 0) >= 8)) && return
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ $codename == bookworm ]] || fail "$qemu is version $(qemu_major), and 32-bit wine needs 8 or later to start in seconds"
  need_root "adding bookworm-backports for qemu"
  echo "deb http://deb.debian.org/debian bookworm-backports main" >/etc/apt/sources.list.d/parhistos-backports.list
  install_packages -t bookworm-backports qemu-user-static
  (($(qemu_major || echo 0) >= 8)) || fail "$qemu is still version $(qemu_major) after installing it from bookworm-backports"
}

# 32-bit wine must start. Where the kernel cannot run 32-bit x86 programs
# itself, qemu-i386-static runs them: binfmt_misc hands every 32-bit x86 ELF
# program to it (F: the interpreter is opened now, so it works in any mount
# namespace). Where the kernel can, nothing is registered: a binfmt entry
# would take precedence over the native loader for every such program.
# The entry is made anew whenever qemu is: F opened the file that was there
# then, and an entry made before an upgrade would go on running the old one.
wine_starts() { "$wine32" --version </dev/null >/dev/null 2>&1; }
under_qemu() { [[ $(head -n 1 "$binfmt/qemu-i386" 2>/dev/null) == enabled ]]; }
if under_qemu || ! wine_starts; then
  newer_qemu
  need_root "registering $qemu for 32-bit programs"
  if [[ ! -e $binfmt/register ]]; then
    echo "setup-wine32: 32-bit wine does not start; mounting binfmt_misc"
    mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc on $binfmt"
  fi
  if [[ -e $binfmt/qemu-i386 ]]; then
    echo -1 >"$binfmt/qemu-i386" || fail "cannot remove the old entry $binfmt/qemu-i386"
  fi
  echo "setup-wine32: registering $qemu ($(qemu_major).x) for 32-bit x86 programs"
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register" ||
    fail "cannot register $qemu in $binfmt"
  wine_starts || fail "$wine32 does not start, not even with $qemu registered in $binfmt"
fi
how="natively"
[[ $(head -n 1 "$binfmt/qemu-i386" 2>/dev/null) == enabled ]] && how="under $qemu"
echo "setup-wine32: $("$wine32" --version) ready; 32-bit programs run $how"
