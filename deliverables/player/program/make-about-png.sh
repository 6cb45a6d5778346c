#!/bin/sh
# Makes about.png, the player's about picture (bitmap resource 1000), with
# ImageMagick and the DejaVu fonts. The bottom 25 pixels stay dark: the
# player writes the hosted plug-in's name there.
F=/usr/share/fonts/truetype/dejavu
convert -size 400x240 gradient:'#2c3e50'-'#11181f' \
  \( -size 400x25 xc:'#0b1016' \) -geometry +0+215 -composite \
  -fill '#e8eef3' -font $F/DejaVuSans-Bold.ttf -pointsize 46 -gravity northwest -annotate +32+62 'Quendrix' \
  -fill '#9fb3c4' -font $F/DejaVuSans.ttf -pointsize 16 -annotate +35+122 'Standalone Player' \
  -fill '#6f8496' -font $F/DejaVuSans.ttf -pointsize 11 -annotate +35+190 'Korvelund' \
  -fill '#3fa7d6' -draw 'rectangle 32,150 120,153' \
  -strip -define png:compression-level=9 PNG24:"$(dirname "$0")/about.png"
