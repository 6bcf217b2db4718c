import { Button } from "../../app/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { icons } from "../../app/ui/icons";
import type { ModelParameter, ParameterOptionValue } from "../../models/modelConfig";
import { labelWithValue } from "./labelWithValue";
import { enumButtonLabel, enumItemValue, enumMarkedIndex, enumOptionFor } from "./parameterValues";

const ChevronIcon = icons["chevron-down"];

export type EnumParamControlProps = {
  param: ModelParameter;
  /** The shown value: the stored value, else the default. */
  value: unknown;
  disabled: boolean;
  /** Called with the chosen option's own value (a number stays a number). */
  onChange: (value: ParameterOptionValue) => void;
};

export function EnumParamControl({ param, value, disabled, onChange }: EnumParamControlProps) {
  const options = param.options ?? [];
  const marked = enumMarkedIndex(param, value);
  const shown = enumButtonLabel(param, value);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger>
        <Button
          variant="outline"
          size="xs"
          aria-label={labelWithValue(param.label, shown)}
          disabled={disabled || options.length <= 1}
          className="h-7 gap-1 px-2 text-text-heading"
        >
          <span className="max-w-[6.25rem] truncate">{shown}</span>
          <ChevronIcon className="text-text-muted" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuRadioGroup
          value={marked >= 0 ? enumItemValue(marked) : ""}
          onValueChange={(chosen) => {
            const option = enumOptionFor(param, chosen);
            if (option) onChange(option.value);
          }}
        >
          {options.map((option, index) => (
            <DropdownMenuRadioItem key={index} value={enumItemValue(index)}>
              {option.label}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
