# The host's program ended by SIGTERM (see host_ends.sh).
. "$here/host_ends.sh"
host_code=143
end_it() { kill -TERM "$1"; }
