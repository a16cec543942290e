# rig.sh (sourced): machines for tests, made of namespaces on this one. Each
# node is a network namespace on a bridge of the rig's own (in a namespace of
# its own too, so that the machine's own network is never touched and nothing
# has a route out), with its own host name (UTS namespace), its own /run (a
# mount namespace with a tmpfs there, for each node's sshd and munged) and its
# own processes (a PID namespace: killing its first process kills them all).
# Each node's /etc/hosts names every node, and its resolv.conf points at
# 127.0.0.1, where nothing answers, so no name lookup leaves the rig.
#
#   rig_setup WORK ctl h1 h2 h3   the namespaces, the bridge, the addresses
#   rig_start NAME                start the node (again, after rig_kill)
#   rig_exec NAME COMMAND...      run COMMAND on the node
#   rig_kill NAME                 kill every process of the node at once
#   rig_link NAME up|down         bring the node's link up or down
#   rig_teardown                  stop everything, remove the namespaces
#   rig_sshd NAME                 start an sshd on the node (key-only login)
# and $rig_ssh, the ssh command that logs in to the nodes by name.
#
# Names are unique per run (parallel runs may overlap); rig_teardown is the
# EXIT trap of the caller and stops what was started by its PID.

rig_names=()
declare -A rig_address rig_init
rig_work=
rig_switch=
rig_id=

# rig_skip_unless_able: exits 77 (skipped) with the reason when this machine
# cannot make the rig.
rig_skip_unless_able() {
  local tool
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root, for network, mount, UTS and PID namespaces"
    exit 77
  fi
  for tool in ip unshare nsenter "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps installs it)"; exit 77; }
  done
  local probe=rigprobe$$
  if ! ip netns add "$probe" 2>/dev/null; then
    echo "SKIP: cannot make a network namespace here"
    exit 77
  fi
  ip netns del "$probe"
  if ! unshare --uts --mount --pid --fork --mount-proc true 2>/dev/null; then
    echo "SKIP: cannot make UTS, mount and PID namespaces here"
    exit 77
  fi
}

rig_setup() {
  rig_work=$1
  shift
  rig_names=("$@")
  rig_id=r$(($$ % 100000))x$((RANDOM % 1000))
  rig_switch=${rig_id}-sw
  mkdir -p "$rig_work/rig"
  # A /24 of 10.0.0.0/8 per run; the namespaces keep it away from everything
  # else anyway.
  local net=10.$((200 + RANDOM % 50)).$((RANDOM % 256)) i=10 name
  ip netns add "$rig_switch"
  ip -n "$rig_switch" link add br0 type bridge
  ip -n "$rig_switch" link set br0 up
  for name in "${rig_names[@]}"; do
    rig_address[$name]=$net.$i
    i=$((i + 1))
  done
  for name in "${rig_names[@]}"; do
    local ns=$rig_id-$name
    ip netns add "$ns"
    mkdir -p "/etc/netns/$ns"
    {
      echo "127.0.0.1 localhost"
      for other in "${rig_names[@]}"; do echo "${rig_address[$other]} $other"; done
    } >"/etc/netns/$ns/hosts"
    echo "nameserver 127.0.0.1" >"/etc/netns/$ns/resolv.conf"
    ip -n "$rig_switch" link add "$name" type veth peer name eth0 netns "$ns"
    ip -n "$rig_switch" link set "$name" master br0 up
    ip -n "$ns" addr add "${rig_address[$name]}/24" dev eth0
    ip -n "$ns" link set eth0 up
    ip -n "$ns" link set lo up
  done
}

rig_start() {
  local name=$1 ns=$rig_id-$1
  rm -f "$rig_work/rig/$name.ready"
  # The node's first process: its host name, its own /run, then it waits
  # (and, as the first process, collects what its daemons leave behind).
  ip netns exec "$ns" unshare --uts --mount --pid --fork --kill-child --mount-proc \
    bash -c 'hostname "$1" && mount -t tmpfs -o mode=755 tmpfs /run && mkdir -p /run/sshd && : >"$2" &&
             while :; do sleep 3600 & wait; done' node "$name" "$rig_work/rig/$name.ready" \
    </dev/null >>"$rig_work/rig/$name.log" 2>&1 &
  rig_init[$name]=$!
  local tries=0
  until [ -e "$rig_work/rig/$name.ready" ]; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || { echo "rig: node $name did not start:" >&2; cat "$rig_work/rig/$name.log" >&2; return 1; }
    kill -0 "${rig_init[$name]}" 2>/dev/null || { echo "rig: node $name ended:" >&2; cat "$rig_work/rig/$name.log" >&2; return 1; }
    sleep 0.01
  done
}

# The PID, seen from here, of the node's first process.
rig_first_process() {
  cat "/proc/${rig_init[$1]}/task/${rig_init[$1]}/children" | tr -d ' '
}

rig_exec() {
  local name=$1
  shift
  nsenter -t "$(rig_first_process "$name")" -m -u -n -p -- "$@"
}

rig_kill() {
  local pid=${rig_init[$1]:-}
  [ -n "$pid" ] || return 0
  # The node's first process, not unshare: unshare then collects it, and with
  # it the processor time of everything the node had finished.
  local first
  first=$(rig_first_process "$1")
  kill -KILL "${first:-$pid}" 2>/dev/null
  wait "$pid" 2>/dev/null
  rig_init[$1]=
}

rig_link() {
  ip -n "$rig_switch" link set "$1" "$2"
}

rig_teardown() {
  local name
  for name in "${rig_names[@]}"; do rig_kill "$name"; done
  for name in "${rig_names[@]}"; do
    ip netns del "$rig_id-$name" 2>/dev/null
    rm -rf "/etc/netns/$rig_id-$name"
  done
  [ -z "$rig_switch" ] || ip netns del "$rig_switch" 2>/dev/null
  # The commands started on the nodes have ended with them: collect them, so
  # that their processor time counts in the caller's.
  wait
  return 0
}

# rig_times: the processor time of this shell (first line) and of what it
# started and collected (second line), user and system, for the test's log.
rig_times() {
  echo "processor time, user and system, of the test and of what it started:"
  times
}

# sshd on a node: its own configuration and host key, login as root with the
# rig's key only; the client side checks the host key against the rig's own
# known_hosts and reads no other configuration.
# rig_sshd_cpus[NAME]: the processors (taskset -c) that NAME's sshd, and so
# everything run through it, may use; all when unset.
rig_ssh=
declare -A rig_sshd_cpus
rig_sshd() {
  local name=$1 dir=$rig_work/rig/ssh
  if [ ! -e "$dir/id" ]; then
    mkdir -p "$dir"
    ssh-keygen -q -t ed25519 -N '' -C rig -f "$dir/id"
    cp "$dir/id.pub" "$dir/authorized_keys"
    cat >"$dir/config" <<EOF
Host *
  User root
  IdentityFile $dir/id
  IdentitiesOnly yes
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
EOF
    rig_ssh="ssh -F $dir/config"
  fi
  if [ ! -e "$dir/$name.key" ]; then
    ssh-keygen -q -t ed25519 -N '' -C "$name" -f "$dir/$name.key"
    echo "$name $(cut -d' ' -f1-2 "$dir/$name.key.pub")" >>"$dir/known_hosts"
    cat >"$dir/$name.sshd_config" <<EOF
ListenAddress ${rig_address[$name]}
HostKey $dir/$name.key
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
PrintMotd no
MaxStartups 100
MaxSessions 100
EOF
  fi
  local pin=()
  [ -z "${rig_sshd_cpus[$name]:-}" ] || pin=(taskset -c "${rig_sshd_cpus[$name]}")
  rig_exec "$name" "${pin[@]}" /usr/sbin/sshd -D -e -f "$dir/$name.sshd_config" </dev/null >>"$rig_work/rig/$name.log" 2>&1 &
  local tries=0
  until ip netns exec "$rig_id-$name" ss -Hltn "sport = :22" | grep -q .; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || { echo "rig: sshd on $name did not start:" >&2; cat "$rig_work/rig/$name.log" >&2; return 1; }
    sleep 0.01
  done
}
