// Where a node's handles sit, in px at the default interface scale (16 px a
// rem): the faces place them with these sizes, and the canvas works out
// from them where the handles of a node it has not drawn yet are.

/** An input handle's top below the node's top: the first's, then each next one's step. */
export const FIRST_PORT_TOP_PX = 40;
export const PORT_SPACING_PX = 36;
/** A handle's box, square. */
export const HANDLE_SIZE_PX = 24;
/** How far a handle's box reaches beyond the node's edge. */
export const HANDLE_OUTSET_PX = 26;
/** A port label's right end, left of the node's left edge; its top above its handle's. */
export const LABEL_OUTSET_PX = 34;
export const LABEL_RAISE_PX = 6;
/** A node face's width. */
export const NODE_WIDTH_PX = 280;

/** A length in px at the default scale, as the rem length the faces are sized in. */
export const rem = (px: number) => `${px / 16}rem`;
