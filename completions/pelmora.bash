# Bash completion for pelmora: its options, short and long, the four terrain types after
# -t, --terrain and --preview=, and folders and *.pud files (any case) for the paths.

_pelmora_terrains() {
  local IFS=$'\n'
  COMPREPLY=($(compgen -W $'forest\nwinter\nwasteland\nswampland' -- "${1,,}"))
}

_pelmora_paths() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$1") $(compgen -f -X '!*.[pP][uU][dD]' -- "$1"))
}

_pelmora() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i
  # Bash splits --terrain=TYPE at the "=", and after "--" every word is a path.
  # The terrain of --preview is optional, so only its "=" asks for one.
  if [[ $cur == = && ($prev == --terrain || $prev == --preview) ]]; then
    _pelmora_terrains ""
    return
  fi
  if [[ $prev == -t || $prev == --terrain ]] ||
    [[ $prev == = && (${COMP_WORDS[COMP_CWORD - 2]} == --terrain ||
      ${COMP_WORDS[COMP_CWORD - 2]} == --preview) ]]; then
    _pelmora_terrains "$cur"
    return
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _pelmora_paths "$cur"
      return
    fi
  done
  # The short options too: offered beside the long ones, "-" completes to
  # a choice among them all rather than to "--".
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-l -t -R -n -z -h -V --list --long --terrain= --fit --check --preview --recursive --dry-run --zero --help --version --' -- "$cur"))
    if [[ ${COMPREPLY[0]-} == *= ]]; then compopt -o nospace 2>/dev/null; fi
    return
  fi
  _pelmora_paths "$cur"
}

complete -F _pelmora pelmora
