import { expect, test } from "vitest";
import { galleryRows } from "./galleryRows";

test.each([
  [0, []],
  [1, [1]],
  [3, [3]],
  [7, [3, 3, 1]],
  [60, Array(20).fill(3)],
])("%i records make rows of %j cards", (count, sizes) => {
  const records = Array.from({ length: count }, (_, i) => i);
  const rows = galleryRows(records);
  expect(rows.map((row) => row.length)).toEqual(sizes);
  expect(rows.flat()).toEqual(records);
});
