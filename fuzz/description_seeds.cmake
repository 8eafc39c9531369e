# Writes one persona build seed per description file: a first byte that
# starts the reader in no section (its remainder by the number of sections
# is 0; the byte 0 itself cannot be written from here), then the file's
# text. Run with -DOUT=<dir> -DDESCRIPTIONS=<folder of .dsc files>.
string(ASCII 6 no_section)
file(GLOB files ${DESCRIPTIONS}/*.dsc)
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} text)
  file(WRITE ${OUT}/${name} "${no_section}${text}")
endforeach()
