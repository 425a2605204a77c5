# bash completion for vardolin-cli
_vardolin_cli() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur="${COMP_WORDS[COMP_CWORD]}"; prev="${COMP_WORDS[COMP_CWORD-1]}"
        words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD
    }
    local globals="--server --yes --no --strict --dry-run --help"
    case "$prev" in
        --server)
            COMPREPLY=($(compgen -W "$(vardolin-cli servers 2>/dev/null | awk '{print ($1=="*") ? $2 : $1}')" -- "$cur"))
            return ;;
        --boot-dir|--data-dir)
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --shared)
            COMPREPLY=($(compgen -W "first ask fail" -- "$cur")); return ;;
    esac
    # The command words typed so far (options and their values left out).
    local cmd=() i w
    for ((i = 1; i < cword; i++)); do
        w="${words[i]}"
        case "$w" in
            --server|--shared|--domain|--boot-dir|--data-dir|--os|--email|--serial|--refresh|--retry|--expire|--minimum|--ns|--host|--alias|--mail|--priority) ((i++)) ;;
            -*) ;;
            *) cmd+=("$w") ;;
        esac
    done
    if [[ "$cur" == -* ]]; then
        local extra=""
        case "${cmd[0]} ${cmd[1]}" in
            "server create"*) extra="--domain --boot-dir --data-dir --os --email --serial --refresh --retry --expire --minimum" ;;
            "zone create"*) extra="--serial --refresh --retry --expire --minimum --host --ns --alias --mail" ;;
            "zone show"*) extra="--json" ;;
            "zones"*) extra="--secondary" ;;
            "reverse generate"*) extra="--shared" ;;
            "record add"*) extra="--priority" ;;
            "setup drive"*) extra="--remove" ;;
        esac
        COMPREPLY=($(compgen -W "$globals $extra" -- "$cur"))
        return
    fi
    case "${#cmd[@]}" in
        0) COMPREPLY=($(compgen -W "setup servers server zones zone record soa secondary reverse backup restore export test" -- "$cur")) ;;
        1) case "${cmd[0]}" in
               server) COMPREPLY=($(compgen -W "create show select delete set start stop reload restart stats dump" -- "$cur")) ;;
               zone) COMPREPLY=($(compgen -W "show create fastadd delete" -- "$cur")) ;;
               record) COMPREPLY=($(compgen -W "add delete" -- "$cur")) ;;
               soa) COMPREPLY=($(compgen -W "set" -- "$cur")) ;;
               secondary) COMPREPLY=($(compgen -W "add delete" -- "$cur")) ;;
               reverse) COMPREPLY=($(compgen -W "generate ranges" -- "$cur")) ;;
               export) COMPREPLY=($(compgen -W "named-conf" -- "$cur")) ;;
               setup) COMPREPLY=($(compgen -W "email default-secondary nic-mailto nic-server nic-addr nic-name ns1 ns2 ns3 ns4 ns5 mail1 mail2 mail3 mail4 mail5 host1 host2 host3 host4 host5 alias1 alias2 alias3 alias4 alias5 serial refresh retry expire minimum autoback drive" -- "$cur")) ;;
           esac ;;
        2) case "${cmd[0]} ${cmd[1]}" in
               "server show"|"server select"|"server delete"|"server set")
                   COMPREPLY=($(compgen -W "$(vardolin-cli servers 2>/dev/null | awk '{print ($1=="*") ? $2 : $1}')" -- "$cur")) ;;
               "zone show"|"zone delete"|"record add"|"record delete"|"soa set")
                   COMPREPLY=($(compgen -W "$(vardolin-cli zones 2>/dev/null | awk '{print $1}')" -- "$cur")) ;;
               "reverse ranges") COMPREPLY=($(compgen -W "add delete" -- "$cur")) ;;
           esac ;;
        3) case "${cmd[0]} ${cmd[1]}" in
               "record add"|"record delete") COMPREPLY=($(compgen -W "A CNAME MX NS RP" -- "$cur")) ;;
               "soa set") COMPREPLY=($(compgen -W "user serial refresh retry expire minimum" -- "$cur")) ;;
               "server set") COMPREPLY=($(compgen -W "listen-address listen-port notify rndc-address rndc-port rndc-key system-service catalog-publish catalog-zone catalog-secondaries catalog-follow catalog-follow-zone" -- "$cur")) ;;
           esac ;;
        4) case "${cmd[0]} ${cmd[1]}:${cmd[3]}" in
               "server set:notify"|"server set:system-service"|"server set:catalog-publish") COMPREPLY=($(compgen -W "yes no" -- "$cur")) ;;
               "server set:rndc-key") COMPREPLY=($(compgen -f -- "$cur")) ;;
           esac ;;
    esac
}
complete -F _vardolin_cli vardolin-cli
