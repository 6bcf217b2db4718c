import { Input } from "../../app/ui/input";
import type { ModelParameter } from "../../models/modelConfig";
import { textPlaceholder } from "./parameterValues";

export type TextParamControlProps = {
  param: ModelParameter;
  value: string;
  disabled: boolean;
  /** Every edit, the emptied field included. */
  onChange: (value: string) => void;
};

export function TextParamControl({ param, value, disabled, onChange }: TextParamControlProps) {
  return (
    <Input
      aria-label={param.label}
      value={value}
      placeholder={textPlaceholder(param)}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
      className="h-7 min-w-0 flex-1 border-border px-2 text-xs text-text-heading md:text-xs"
    />
  );
}
