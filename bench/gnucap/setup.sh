#!/bin/sh
# Installs the comparison simulator from the distribution's packages; it is
# run as a separate program and never linked.
set -e
# time(1) takes each run's peak memory.
command -v gnucap >/dev/null 2>&1 && [ -x /usr/bin/time ] && exit 0
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq gnucap time >/dev/null
command -v gnucap
