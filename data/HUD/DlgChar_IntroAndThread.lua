-- The line list's OK: the selected line goes to the server, and the login
-- screen's other windows make way for the character selection.
function OnLineConfirmed(id)
    if SendSelServerThread() ~= 0 then
        HideAllLoginDialogs(nil)
    end
end
