# Bash completion for tavrelin-inspect: its options, the JSON keys of --only
# (after each comma) and, for everything else, the paths (the labels of
# --ignore are the user's own).
_tavrelin_inspect() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--only=fi" comes as three words: "--only", "=", "fi".
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == = ]]; then
    cur=
  fi
  local keys="file error caption status formatFlags fileSize tree description info tracks problems selections"
  case $prev in
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "$(printf '%s\n' 1 2 4 8 $(nproc 2>/dev/null) | sort -nu)" -- "$cur")
      return
      ;;
    --only)
      # The keys already typed stay; the last one is completed.
      local last=${cur##*,}
      mapfile -t COMPREPLY < <(compgen -P "${cur%"$last"}" -W "$keys" -- "$last")
      compopt -o nospace 2>/dev/null
      return
      ;;
    --node | --read | --track | --ignore)
      COMPREPLY=()
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--json --jsonl --fields --gop --samples --track --diff --diff-offsets
      --diff-bytes --ignore --ignore-times --check --only --recursive -r --jobs -j --all
      --node --read --version --help -h --" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _tavrelin_inspect tavrelin-inspect
