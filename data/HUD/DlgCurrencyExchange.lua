-- The exchange buttons: the window asks, then sends the exchange of what
-- was typed on its side.
function OnExchangeGold(id)
    RequestGoldExchange()
end

function OnExchangeGoldTicket(id)
    RequestGoldTicketExchange()
end
