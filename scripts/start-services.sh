#!/usr/bin/env bash
# Starts what the tests need beside the project's own programs: the CUPS daemon with a
# PDF queue "TovanPDF" whose jobs land as PDF files (~/PDF/ of the printing user).
set -euo pipefail
queue=TovanPDF
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $SUDO /usr/sbin/cupsd
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
if ! lpstat -p "$queue" >/dev/null 2>&1; then
  $SUDO lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
fi
# A second PDF queue, for the runs that move the terminal from one printer to another.
if ! lpstat -p TovanPDF2 >/dev/null 2>&1; then
  $SUDO lpadmin -p TovanPDF2 -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
fi
