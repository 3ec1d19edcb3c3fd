#!/bin/sh
# Checks the shipped nginx configuration with `nginx -t`, in a throwaway prefix
# holding a throwaway certificate. Usage: nginx_conf.sh NGINX CONF DOSSIER
set -eu
nginx=$1 conf=$2 dossier=$3
rm -rf "$dossier"
mkdir -p "$dossier/logs" "$dossier/temp" "$dossier/certificats"
cp "$conf" "$dossier/nginx.conf"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=service.exemple \
  -keyout "$dossier/certificats/service.cle" -out "$dossier/certificats/service.pem" >/dev/null 2>&1
"$nginx" -t -p "$dossier/" -c "$dossier/nginx.conf" -g "error_log stderr;"
rm -rf "$dossier"
