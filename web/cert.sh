#!/usr/bin/env bash
# Makes the self-signed certificate the page is served with over HTTPS, once: DIR/cert.pem and
# DIR/key.pem, for this machine's names and addresses (localhost, 127.0.0.1 and every address
# `hostname -I` lists). A certificate that lacks an address the machine has now is made anew.
# Prints the certificate's SHA-256 fingerprint, which a phone shows before it trusts it.
#
#   web/cert.sh DIR
set -euo pipefail
dir="${1:?usage: web/cert.sh DIR}"
command -v openssl > /dev/null || { echo "cert.sh: openssl is not installed (web/build.sh --install)" >&2; exit 1; }
mkdir -p "$dir"
cert="$dir/cert.pem" key="$dir/key.pem"
names="DNS:localhost,IP:127.0.0.1"
for ip in $(hostname -I 2>/dev/null); do
  case "$ip" in *:*) ;; *) names="$names,IP:$ip" ;; esac
done
if [ -f "$cert" ] && [ -f "$key" ]; then
  held=$(openssl x509 -in "$cert" -noout -ext subjectAltName 2>/dev/null | tr -d ' \n' || true)
  for want in ${names//,/ }; do
    case "$held" in *"${want/IP:/IPAddress:}"*) ;; *) rm -f "$cert" "$key"; break ;; esac
  done
fi
if [ ! -f "$cert" ] || [ ! -f "$key" ]; then
  # The key never leaves this folder; only its owner reads it.
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 825 -subj "/CN=Solitaire on this machine" \
    -addext "subjectAltName=$names" -addext "extendedKeyUsage=serverAuth" \
    -keyout "$key" -out "$cert" 2> /dev/null)
fi
openssl x509 -in "$cert" -noout -fingerprint -sha256 | sed 's/^.*=//'
