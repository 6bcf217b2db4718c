import { useEffect, useState } from "react";
import { Input } from "../../app/ui/input";
import type { ModelParameter } from "../../models/modelConfig";
import { numberFromEdit } from "./parameterValues";

export type NumberParamControlProps = {
  param: ModelParameter;
  /** The stored number, or none. */
  value: number | undefined;
  disabled: boolean;
  onChange: (value: number) => void;
};

/**
 * A number field. An edit that leaves it empty or not a number is ignored,
 * so the stored number stays (and comes back when the field is left); any
 * number is stored as typed, outside `min` and `max` too.
 */
export function NumberParamControl({ param, value, disabled, onChange }: NumberParamControlProps) {
  const shown = value === undefined ? "" : String(value);
  const [text, setText] = useState(shown);
  // A stored number that changed elsewhere (undo, a model switch) replaces
  // the text; the field's own "0.50" for 0.5 stays as typed.
  useEffect(() => {
    setText((current) => (numberFromEdit(current) === value ? current : shown));
  }, [shown, value]);

  return (
    <Input
      type="number"
      aria-label={param.label}
      value={text}
      min={param.min}
      max={param.max}
      step={param.step}
      placeholder={
        param.defaultValue === undefined || param.defaultValue === null
          ? undefined
          : String(param.defaultValue)
      }
      disabled={disabled}
      onChange={(event) => {
        setText(event.target.value);
        const number = numberFromEdit(event.target.value);
        if (number !== undefined) onChange(number);
      }}
      onBlur={() => setText(shown)}
      className="h-7 w-20 border-border px-2 text-xs text-text-heading md:text-xs"
    />
  );
}
