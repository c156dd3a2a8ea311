# Shared by the scripts that build the tree somewhere else (a scratch folder, a Debian root).
# shellcheck shell=bash

# copy_tree SRC DEST: the tree as git sees it, uncommitted changes included, into DEST; without
# git, everything but the build folders.
copy_tree() {
    local src=$1 dest=$2
    mkdir -p "$dest"
    if command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$src" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$src/$f" ] && printf '%s\0' "$f"; done |
            tar -C "$src" --null -T - -cf - | tar -C "$dest" -xf -
    else
        tar -C "$src" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$dest" -xf -
    fi
}

# Mounts what builds and tests inside a Debian root need (/proc, /dev, a /dev/shm of its own) and
# remembers them; unmount_root undoes it, innermost first. One root per script.
root_mounts=()
mount_root() {  # mount_root ROOT
    local root=$1
    mount -t proc proc "$root/proc" && root_mounts=("$root/proc" "${root_mounts[@]}")
    mount --bind /dev "$root/dev" && root_mounts=("$root/dev" "${root_mounts[@]}")
    # What is mounted inside the root's /dev stays there, whatever the host's propagation.
    mount --make-private "$root/dev"
    mount -t tmpfs -o mode=1777,size=512m tmpfs "$root/dev/shm" && root_mounts=("$root/dev/shm" "${root_mounts[@]}")
    # Pseudo-terminals (a test drives a program through one; dpkg logs through one): the bind of
    # /dev above does not take the host's devpts along.
    mount --bind /dev/pts "$root/dev/pts" && root_mounts=("$root/dev/pts" "${root_mounts[@]}")
}
unmount_root() {
    local m
    for m in "${root_mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m"; done
    root_mounts=()
}

# sync_tree SRC DEST: DEST becomes a copy of the tree (copy_tree's files) where only files whose
# content changed are written, with the time of writing: a build folder kept beside DEST then
# rebuilds what changed, whatever the times the files had in SRC.
sync_tree() {
    local src=$1 dest=$2 fresh f
    mkdir -p "$dest" || return 1
    fresh=$(mktemp -d "$(dirname "$dest")/.fresh.XXXXXX") && [ -d "$fresh" ] || return 1
    copy_tree "$src" "$fresh" || return 1
    (cd "$dest" && find . -type f -print0) | while IFS= read -r -d '' f; do
        [ -f "$fresh/$f" ] || rm -f "$dest/$f"
    done
    (cd "$fresh" && find . -type f -print0) | while IFS= read -r -d '' f; do
        cmp -s "$fresh/$f" "$dest/$f" && continue
        mkdir -p "$(dirname "$dest/$f")"
        cp -p --no-preserve=timestamps "$fresh/$f" "$dest/$f"
    done
    rm -rf "$fresh"
}
