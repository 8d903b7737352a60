#!/usr/bin/env bash
# Makes sure this machine runs 32-bit x86 programs, which Wine's i386 loader is:
# where the kernel refuses them (Exec format error), registers qemu's user-mode
# emulator (qemu-user, installed by tools/windows.sh) for i386 ELF files, with the
# magic and mask qemu uses for i386. Does nothing when they run already; fails,
# saying why, when they still cannot.
set -euo pipefail
loader=/usr/lib/wine/wine
runs() { timeout 120 bash -c '"$0" --version' "$loader" >/dev/null 2>&1; }
runs && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
  # The kernel reads the \x escapes itself.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:" | $sudo tee "$binfmt/register" >/dev/null
fi
if ! runs; then
  echo "32-bit programs cannot run here even through /usr/bin/qemu-i386 ($binfmt/qemu-i386: $(head -n 1 "$binfmt/qemu-i386" 2>/dev/null || echo missing))" >&2
  exit 1
fi
echo "32-bit programs run through /usr/bin/qemu-i386 (binfmt_misc)"
