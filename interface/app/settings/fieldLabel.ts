/** The small upper-case label over a settings field. */
export const fieldLabelClasses = "text-xs font-medium tracking-wide text-text-body uppercase";

/** The line that opens each section. */
export const sectionIntroClasses = "m-0 text-sm text-text-body";
