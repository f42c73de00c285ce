# bash completion for vibspec-cli; installed as share/bash-completion/completions/vibspec-cli.
# It needs nothing from the bash-completion package, so it also works when sourced by hand.
# The options per command are those that cli/options.cpp accepts for it.

# File names starting with $cur, one per line so that names with spaces stay whole; folders get
# their slash.
_vibspec_cli_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

# The words of $1 that start with $cur.
_vibspec_cli_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}

_vibspec_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  if ((COMP_CWORD == 1)); then
    _vibspec_cli_words "table report plot export spectrum compare --help --version"
    return 0
  fi

  case $prev in
    --kind) _vibspec_cli_words "ir raman"; return 0 ;;
    --shape) _vibspec_cli_words "gauss lorentz mixed"; return 0 ;;
    --program)
      _vibspec_cli_words "gaussian orca qchem nwchem psi4 gamess molpro turbomole molden"
      return 0 ;;
    -o | --output | --png | --svg | --pdf | --style | --exp | --csv | --jcamp | --jcamp2) _vibspec_cli_files; return 0 ;;
    --normalise | --normalize) _vibspec_cli_words "none max area"; return 0 ;;
    # A number or a size typed by hand: nothing to offer.
    --gauss-sigma | --lorentz-fwhm | --gauss-percent | --points | --scaling | --factor1 | \
      --factor2 | --xmin | --xmax | --size | --dpi | --scale1 | --scale2 | --range | --fit-range | \
      --raman-intensity | --labels | --block | --x-column | --y-column) return 0 ;;
  esac

  local picture="--kind --shape --gauss-sigma --lorentz-fwhm --gauss-percent --points --scaling
    --factor1 --factor2 --xmin --xmax --png --svg --pdf --size --dpi --style --axes --sticks
    --labels --no-imaginary --program --quiet -q --scale1 --scale2 --raman-intensity --exp
    --normalise --normalize --stacked --no-difference --block --x-column --y-column"
  local options
  case ${COMP_WORDS[1]} in
    table) options="--kind --program --info --quiet -q" ;;
    spectrum) options="--absorbance --block --x-column --y-column --quiet -q" ;;
    report) options="$picture -o --output" ;;
    plot) options=$picture ;;
    export) options="$picture --csv --jcamp --jcamp2" ;;
    compare)
      options="--kind --exp --shape --gauss-sigma --lorentz-fwhm --gauss-percent --points
        --no-imaginary --program --scale1 --scale2 --range --fit-scale --fit-range --raman-intensity
        --block --x-column --y-column --quiet -q" ;;
    *) return 0 ;;
  esac
  if [[ $cur == -* ]]; then
    _vibspec_cli_words "$options"
  else
    _vibspec_cli_files
  fi
  return 0
}
complete -F _vibspec_cli vibspec-cli
