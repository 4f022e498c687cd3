/* shp_scan: reads every field of every record of a .dbf table through shapelib's DBFRead* functions, as
 * dbfscan does through our engine; run_all.sh times both as whole processes on the same file.
 * Each field is read once, with the reader of its type.
 *   shp_scan FILE    prints the number of records and fields */
#include <shapefil.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: shp_scan FILE\n");
    return 2;
  }
  DBFHandle dbf = DBFOpen(argv[1], "rb");
  if (!dbf) {
    fprintf(stderr, "shp_scan: cannot open %s\n", argv[1]);
    return 1;
  }
  const int records = DBFGetRecordCount(dbf);
  const int fields = DBFGetFieldCount(dbf);
  DBFFieldType types[256];
  for (int f = 0; f < fields && f < 256; ++f) types[f] = DBFGetFieldInfo(dbf, f, NULL, NULL, NULL);
  double sum = 0;
  size_t text = 0;
  for (int r = 0; r < records; ++r) {
    if (DBFIsRecordDeleted(dbf, r)) continue;
    for (int f = 0; f < fields && f < 256; ++f) {
      switch (types[f]) {
        case FTInteger: sum += DBFReadIntegerAttribute(dbf, r, f); break;
        case FTDouble: sum += DBFReadDoubleAttribute(dbf, r, f); break;
        case FTLogical: text += DBFReadLogicalAttribute(dbf, r, f) != NULL; break;
        default: {
          const char* s = DBFReadStringAttribute(dbf, r, f);
          while (s && *s) ++s, ++text;
        }
      }
    }
  }
  DBFClose(dbf);
  printf("%d records, %d fields (%.0f %zu)\n", records, fields, sum, text);
  return 0;
}
