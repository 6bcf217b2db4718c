export const TEXT_PLACEHOLDER = "Type your text here...";
export const EMPTY_OUTPUT_TEXT = "Generated text appears here";
