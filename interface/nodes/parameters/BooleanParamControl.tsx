import { mergeClassNames } from "../../app/mergeClassNames";
import { labelWithValue } from "./labelWithValue";

export type BooleanParamControlProps = {
  /** The label of the parameter, for assistive technology. */
  label: string;
  value: boolean;
  disabled: boolean;
  onChange: (value: boolean) => void;
};

export function BooleanParamControl({
  label,
  value,
  disabled,
  onChange,
}: BooleanParamControlProps) {
  const shown = value ? "On" : "Off";
  return (
    <button
      type="button"
      aria-label={labelWithValue(label, shown)}
      aria-pressed={value}
      disabled={disabled}
      onClick={() => onChange(!value)}
      className={mergeClassNames(
        "h-7 min-w-12 rounded-md border px-2.5 text-xs font-medium transition-colors",
        "disabled:pointer-events-none disabled:opacity-50",
        value
          ? "border-primary/40 bg-primary/15 text-primary"
          : "border-border bg-transparent text-text-muted hover:text-text-body",
      )}
    >
      {shown}
    </button>
  );
}
