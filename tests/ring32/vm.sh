#!/usr/bin/env bash
# Runs one command inside a small emulated virtual machine that executes 32-bit
# x86 programs natively, as Windows on a PC does for the shipped program:
#
#   tests/ring32/vm.sh WORKDIR SECONDS COMMAND [ARG...]
#
# These hosts execute no i386 code themselves, and user-mode emulation kills a
# 32-bit Wine process once it runs two or more threads besides its main one.
# Debian's stock amd64 kernel has its IA-32 emulation on, so under it Debian's
# 32-bit Wine runs the program with every thread it starts.
#
# What the command sees:
#   - this machine's root file system, read-only (9p), so every path (the
#     build, the sources, the 32-bit Wine) is where it is here; fresh tmpfs on
#     /tmp, /run, /root, /var/tmp and /dev/shm; WORKDIR itself read-write;
#   - this checkout (the folder holding tests/ring32) and each folder named
#     in VM_KEEP (space-separated), read-only, where they are here even under
#     one of those fresh tmpfs mounts: a clone in /tmp or in root's home is
#     seen as it is;
#   - root, bash, the working directory WORKDIR, a minimal environment;
#   - no network but its own loopback: start any display or server inside.
# Its output goes, as it comes, to WORKDIR/vm-output.txt and to our standard
# output; the kernel's console to WORKDIR/vm-console.txt. The exit status is
# the command's, 124 when SECONDS passed first, 125 when the machine ended
# before the command did (the console file says why), 2 when something this
# needs is missing.
#
# Run programs from the machine's /tmp, not from the shared folders: a PE file
# mapped from a 9p share has been seen to read as zeros (a page fault at a
# valid code address).
#
# No KVM: /dev/kvm on these hosts is a paravirtual one that a stock kernel
# cannot boot under, so the machine is emulated (TCG). It boots in about 10 s.
# Needs qemu-system-x86, linux-image-amd64, busybox-static and cpio
# (scripts/install-deps).
set -uo pipefail
work=$(cd "${1:?usage: vm.sh WORKDIR SECONDS COMMAND [ARG...]}" && pwd)
limit=${2:?usage: vm.sh WORKDIR SECONDS COMMAND [ARG...]}
shift 2
[ $# -gt 0 ] || { echo "usage: vm.sh WORKDIR SECONDS COMMAND [ARG...]" >&2; exit 2; }
# The folders shown again over the fresh tmpfs mounts: this checkout and
# VM_KEEP's, each by its real path.
checkout=$(cd "$(dirname "$0")/../.." && pwd -P)
keep=$checkout
for folder in ${VM_KEEP:-}; do
  [ -d "$folder" ] || { echo "vm: VM_KEEP names no folder: $folder" >&2; exit 2; }
  keep="$keep:$(cd "$folder" && pwd -P)"
done
for path in "$work" ${keep//:/ }; do
  case $path in
    *[!A-Za-z0-9/._+-]*) echo "vm: $path must be a plain path (it goes on the kernel's command line)" >&2
                         exit 2 ;;
  esac
done

kernel=$(ls /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -n 1)
[ -n "$kernel" ] || { echo "vm: no /boot/vmlinuz-*-amd64 (linux-image-amd64)" >&2; exit 2; }
release=${kernel#/boot/vmlinuz-}
for tool in qemu-system-x86_64 modinfo cpio gzip; do
  command -v "$tool" >/dev/null || { echo "vm: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done
# The initramfs runs busybox alone: it must not need the host's libraries.
if [ ! -x /bin/busybox ] || LC_ALL=C readelf -l /bin/busybox 2>/dev/null | grep -q 'INTERP'; then
  echo "vm: a static /bin/busybox is needed (busybox-static)" >&2
  exit 2
fi

# The 9p file system over virtio and what it needs, in load order (each
# module's own dependencies first, as modinfo names them).
modules=()
add_module() {
  local name=$1 dep
  for known in "${modules[@]}"; do [ "$known" = "$name" ] && return 0; done
  for dep in $(modinfo -k "$release" -F depends "$name" 2>/dev/null | tr ',' ' '); do
    add_module "$dep" || return 1
  done
  modinfo -k "$release" -n "$name" >/dev/null 2>&1 || { echo "vm: no module $name in $release" >&2; return 1; }
  modules+=("$name")
}
for m in virtio_pci 9pnet_virtio 9p; do add_module "$m" || exit 2; done

# The initramfs's init: load the modules, mount the root share read-only and
# the work share read-write over its own path, give the chroot the usual
# kernel file systems and fresh writable places, run the command, power off.
# Everything about the run itself comes from the kernel's command line.
init_script() {
  cat <<'INIT'
#!/bin/busybox sh
B=/bin/busybox
$B mount -t proc proc /proc
$B mount -t sysfs sys /sys
$B mount -t devtmpfs dev /dev
for m in $($B cat /modules); do $B insmod /modules.d/$m.ko || echo "vm: insmod $m failed"; done
work=$($B sed -n 's/.* velkor.work=\([^ ]*\).*/\1/p' /proc/cmdline)
share=trans=virtio,version=9p2000.L,msize=262144
rootcache=$($B sed -n 's/.* velkor.rootcache=\([^ ]*\).*/\1/p' /proc/cmdline)
R=/newroot
$B mount -t 9p -o $share,cache=$rootcache,ro hostroot $R || { echo "vm: the root share did not mount"; $B poweroff -f; }
# A second view of the root share, without the mounts made over it below:
# the folders to keep are bound back from it.
$B mkdir -p /host
$B mount -o bind $R /host
keep=$($B sed -n 's/.* velkor.keep=\([^ ]*\).*/\1/p' /proc/cmdline)
$B mount -t proc proc $R/proc
$B mount -t sysfs sys $R/sys
$B mount -t devtmpfs dev $R/dev
$B mkdir -p $R/dev/pts $R/dev/shm
$B mount -t devpts pts $R/dev/pts
$B mount -t tmpfs shm $R/dev/shm
# What udev would add: bash's process substitution opens /dev/fd/N.
$B ln -s /proc/self/fd $R/dev/fd
for n in 0:stdin 1:stdout 2:stderr; do $B ln -s /proc/self/fd/${n%%:*} $R/dev/${n#*:}; done
for d in tmp run root var/tmp; do $B mount -t tmpfs tmpfs $R/$d; done
$B chmod 1777 $R/tmp $R/var/tmp $R/dev/shm
# After the tmpfs mounts, so that a folder under one of them is not hidden;
# the work folder last, since it may lie inside a kept one.
for k in $(echo "$keep" | $B tr ':' ' '); do
  $B mkdir -p $R$k
  $B mount -o bind /host$k $R$k || echo "vm: $k could not be kept"
done
$B mkdir -p $R$work
$B mount -t 9p -o $share,cache=mmap work $R$work || { echo "vm: the work share did not mount"; $B poweroff -f; }
$B ip link set lo up 2>/dev/null || $B ifconfig lo 127.0.0.1 up
$B chroot $R /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  /bin/bash -c 'cd "$1" && bash ./vm-command.sh >./vm-output.txt 2>&1; echo $? >./vm-status' vm "$work"
$B sync
$B poweroff -f
INIT
}

# Made once per kernel and init, kept beside the work folder.
cache=${VM_CACHE:-$(dirname "$work")/vm-cache}
mkdir -p "$cache"
key=$( { echo "$release ${modules[*]}"; init_script; } | md5sum | cut -c1-12)
initrd="$cache/initrd-$release-$key.gz"
if [ ! -f "$initrd" ]; then
  tree=$(mktemp -d "$cache/tree.XXXXXX")
  mkdir -p "$tree"/{bin,modules.d,newroot,proc,sys,dev}
  cp /bin/busybox "$tree/bin/busybox"
  for m in "${modules[@]}"; do
    file=$(modinfo -k "$release" -n "$m")
    case $file in
      *.ko) cp "$file" "$tree/modules.d/$m.ko" ;;
      *.ko.xz) xz -dc "$file" >"$tree/modules.d/$m.ko" ;;
      *.ko.zst) zstd -dqc "$file" >"$tree/modules.d/$m.ko" ;;
      *) echo "vm: module $m is not a file ($file)" >&2; rm -rf "$tree"; exit 2 ;;
    esac
  done
  printf '%s\n' "${modules[@]}" >"$tree/modules"
  init_script >"$tree/init"
  chmod +x "$tree/init"
  (cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd.part" &&
    mv "$initrd.part" "$initrd"
  rm -rf "$tree"
  [ -f "$initrd" ] || { echo "vm: the initramfs could not be made" >&2; exit 2; }
fi

# The command, quoted word by word, as the machine's bash will read it.
printf '%q ' "$@" >"$work/vm-command.sh"
echo >>"$work/vm-command.sh"
rm -f "$work/vm-status"
: >"$work/vm-output.txt"

# The CPU: TCG's "max" model, without the supervisor-mode access and execution
# protections: with them on, the kernel takes the page faults of Wine's 32-bit
# side for the kernel's own and kills it (seen; so does "Skylake-Client",
# while "qemu64" lacks instructions Wine uses). Without UMIP the descriptor
# table instructions that Wine's 32-bit side executes need no emulation in the
# kernel, and with four-level paging the kernel runs as on any ordinary PC.
# Memory and processors: the prefix lives in the machine's /tmp (tmpfs), and
# Wine runs several processes at once (its server, the desktop, the program
# and the driver); up to four processors, no more than this machine has
# (each is a thread here).
qemu-system-x86_64 -accel tcg,thread=multi -cpu max,-smap,-smep,-umip,-la57 \
  -m "${VM_MEMORY_MB:-4096}" -smp "${VM_CPUS:-$(($(nproc) < 4 ? $(nproc) : 4))}" -nic none -nographic -no-reboot \
  -kernel "$kernel" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 quiet velkor.work=$work velkor.keep=$keep velkor.rootcache=${VM_ROOT_CACHE:-mmap}" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs local,path="$work",mount_tag=work,security_model=none \
  </dev/null >"$work/vm-console.txt" 2>&1 &
vm_pid=$!
stop_vm() { kill "$vm_pid" 2>/dev/null; wait "$vm_pid" 2>/dev/null; }
trap 'stop_vm; exit 130' INT TERM

# The command's output as it comes, until the machine is off or out of time.
tail -n +1 -f --pid="$vm_pid" "$work/vm-output.txt" &
tail_pid=$!
deadline=$((SECONDS + limit))
timed_out=0
while kill -0 "$vm_pid" 2>/dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    timed_out=1
    stop_vm
    break
  fi
  sleep 1
done
wait "$vm_pid" 2>/dev/null
wait "$tail_pid" 2>/dev/null
trap - INT TERM
if [ "$timed_out" = 1 ]; then
  echo "vm: the command did not end within $limit s" >&2
  exit 124
fi
[ -s "$work/vm-status" ] || { echo "vm: the machine ended before the command did (see $work/vm-console.txt)" >&2; exit 125; }
exit "$(cat "$work/vm-status")"
