import { createContext, useContext } from "react";
import type { AvailableUpdate, UpdateProgress, UpdateStatus } from "./updateTypes";

export interface UpdateContextValue {
  status: UpdateStatus;
  update: AvailableUpdate | null;
  progress: UpdateProgress | null;
  isUpdateAvailable: boolean;
  openUpdateModal: () => void;
}

/** The update state, provided by the root layout to every page. */
export const UpdateContext = createContext<UpdateContextValue | null>(null);

export function useUpdateContext(): UpdateContextValue {
  const value = useContext(UpdateContext);
  if (!value) throw new Error("useUpdateContext must be used within the root route");
  return value;
}
