// What the chrome and the canvas both speak of; the canvas holds the values.

export type CanvasTool = "select" | "pan";

/** "failed": the last save could not be stored; the edits are kept in memory. */
export type SaveStatus = "saved" | "dirty" | "saving" | "failed";
