/** Cards per row of the gallery grid. */
export const GALLERY_COLUMNS = 3;

/** The records cut into rows of three, in list order; the last row may hold fewer. */
export function galleryRows<T>(records: readonly T[]): T[][] {
  const rows: T[][] = [];
  for (let start = 0; start < records.length; start += GALLERY_COLUMNS) {
    rows.push(records.slice(start, start + GALLERY_COLUMNS));
  }
  return rows;
}
