#!/usr/bin/env bash
# Renders the error dialog's artwork to the PNG files the layout loads (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")"
convert -background none erro_fundo.svg -depth 8 -font Liberation-Sans -fill white \
  -pointsize 12 -annotate +21+127 'Sistemas Corporativos' erro_fundo.png
convert -background none erro_icone.svg -depth 8 erro_icone.png
