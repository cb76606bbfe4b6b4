# The built-in presets, presets/NAME.txt. The order here is the order
# --presets lists them in.
set(kaltomod_presets cp437 roman8 latin1
  epson-usa epson-france epson-germany epson-uk epson-denmark1 epson-sweden
  epson-italy epson-spain1 epson-japan epson-norway epson-denmark2 epson-spain2
  epson-latin-america
  graphics-ibm graphics-ascii)
