#!/usr/bin/env bash
# Reports sent and saved by the system's own mail programs (mutt, mpack,
# s-nail, bsd-mailx, procmail and formail, Python's mailbox module) are
# converted by the Linux x86-64 program the tests built, and must give
# what the plain reports give. No mail server is needed: the programs hand
# their messages to a script that keeps them.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
for tool in mutt:mutt mpack:mpack s-nail:s-nail bsd-mailx:bsd-mailx procmail:procmail \
  formail:procmail; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
# Debian's list of media types: mutt names an attached report's type from it.
[ -f /etc/mime.types ] || need+=(media-types)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null
  # bsd-mailx brings the system's default mail server; the check never
  # uses it.
  apt-get install -y --no-install-recommends $(printf '%s\n' "${need[@]}" | sort -u) </dev/null
fi

binary=${LINUX_BUILD:-build/release}/turnconv
[ -x "$binary" ] || { echo "$binary is missing: the Linux tests build it" >&2; exit 1; }
python3 tools/mail_programs_check.py --binary "$binary" </dev/null
