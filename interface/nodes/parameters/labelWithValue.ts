/**
 * The name of a control that shows its value rather than its label (a
 * menu reading "5s", a toggle reading "On"): the label and the value shown,
 * so that the name holds the control's own text.
 */
export function labelWithValue(label: string, shown: string): string {
  return `${label}: ${shown}`;
}
