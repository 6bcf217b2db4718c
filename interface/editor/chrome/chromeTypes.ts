// What the chrome and the canvas both speak of; the canvas holds the values.

export type CanvasTool = "select" | "pan";

export type SaveStatus = "saved" | "dirty" | "saving";
